#pragma once

namespace xq {

// Makes libxml2 read and write Windows-1251 (also named CP1251) through
// the code page table of platform/ rather than iconv.
// Call once, before the first parse.
void UseOwnCp1251Codec();

}  // namespace xq
