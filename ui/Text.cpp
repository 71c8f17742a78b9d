/*
 * Converts strings both ways between the core's bytes and QString: text by way of UTF-8, file
 * names by Qt's own file-name encoding, keeping no state.
 */
#include "ui/Text.h"

#include <QFile>

#include "platform/Encoding.h"

namespace xq::ui {

QString ToQString(const std::string& cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

std::string ToCp1251(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

std::string ToNativeFileName(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QString FromNativeFileName(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

}  // namespace xq::ui
