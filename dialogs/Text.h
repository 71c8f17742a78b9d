#pragma once

#include <QString>
#include <string>

namespace xq::ui {

// The core keeps 8-bit Windows-1251 strings; widgets hold QString.  These
// are the only crossings.  A character that Windows-1251 lacks becomes '?'.
QString ToQString(const std::string& cp1251);
std::string ToCp1251(const QString& text);

}  // namespace xq::ui
