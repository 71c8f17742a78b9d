#pragma once

#include <string_view>

#include "model/Book.h"

namespace xq {

// A project name may hold only a-z (either case), 0-9 and ~ ! # _ -.
// The empty name is valid.
bool IsValidProjectName(std::string_view name);

// Whether an element of the book holds settings: a direct child of the
// document element named "project" in any ASCII letter case.
bool IsSettingsElement(XmlNode node);

// The settings element whose values win: loading applies each in turn, so
// the last one; nullptr when the document has none.
XmlNode SettingsElement(const TXMLDocument& document);

// Whether a book is loaded: a document is held and its load did not fail.
bool HoldsBook(const TBook& book);

}  // namespace xq
