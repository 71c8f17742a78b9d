#pragma once

#include <QString>
#include <string>

namespace xq::ui {

// The core keeps 8-bit Windows-1251 strings; widgets hold QString.  These
// are the only crossings.  A character that Windows-1251 lacks becomes '?'.
QString ToQString(const std::string& cp1251);
std::string ToCp1251(const QString& text);

// A file name goes to the core as the bytes the system names the file with,
// never through Windows-1251: a name with "é" would become another file.
std::string ToNativeFileName(const QString& fileName);
QString FromNativeFileName(const std::string& fileName);

}  // namespace xq::ui
