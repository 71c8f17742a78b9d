#include "packager/PackagingRun.h"

namespace xq {

void RunPackaging(const TBook& /*book*/, IMainView& view) { view.SetProgressPosition(0); }

}  // namespace xq
