#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "project/Loader.h"

namespace xq::test {

// A book loaded from a file's bytes, as File, Open loads it; a book that
// fails to load fails the test.
inline std::unique_ptr<TBook> LoadedBook(const std::string& bytes) {
    auto book = std::make_unique<TBook>();
    RecordingView view;
    LoadProjectFromBytes(*book, view, bytes, "book.xml");
    EXPECT_FALSE(book->ErrorFlag) << testing::PrintToString(view.messages);
    return book;
}

// The book as a save writes it and File, Open reads it back.
inline std::unique_ptr<TBook> Reloaded(const TBook& book) {
    return LoadedBook(book.XMLDocument1.SaveToMemory());
}

}  // namespace xq::test
