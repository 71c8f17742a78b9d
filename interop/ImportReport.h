#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interop/StoryImport.h"

namespace xq {

// The longest passage name and the longest loss a report line shows, in
// characters.  A longer name is cut and ends in "…"; a longer loss has
// what it quotes cut in the middle, so that its own words stay whole.
inline constexpr std::size_t kReportNameChars = 80;
inline constexpr std::size_t kReportWhatChars = 160;

// UTF-8 text made safe to print on a terminal or show in a list: control
// characters (C0, DEL, C1) as "\xNN" (a line break as "\n", a tab as "\t"),
// bytes that are no UTF-8 as "\xNN"; cut after maxChars characters with
// "…" appended (0: never cut).
std::string PrintableText(std::string_view utf8, std::size_t maxChars = 0);

// What the import changed or dropped, one "passage: what" line per loss
// (UTF-8), in the importer's order, each part printable and shortened; a
// loss of a passage without a name names it "(unnamed passage)".
std::vector<std::string> ImportReportLines(const ImportedStory& story);

}  // namespace xq
