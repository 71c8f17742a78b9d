#pragma once

class QCompleter;

namespace xq::ui {

// A click outside a completion popup closes it and also does what it was
// for: the widget under the pointer gets the click and the focus, so that
// the author's next words land where they clicked.
void PassClicksThrough(QCompleter* completer);

}  // namespace xq::ui
