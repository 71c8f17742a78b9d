#include "project/Recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "TestSupport.h"
#include "Unprivileged.h"
#include "platform/Files.h"

namespace xq {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or unsets it: nullptr) for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class RecoveryTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.File("books"));
        book_ = dir_.File("books/book.xml");
        test::WriteBytes(book_, "the saved book");
    }
    std::string Data() const { return dir_.File("data"); }
    std::string Folder() const { return Data() + "/xml2quillet/recovery"; }

    test::TempDir dir_;
    ScopedEnv data_{"XDG_DATA_HOME", dir_.File("data").c_str()};
    std::string book_;
};

TEST_F(RecoveryTest, WhereTheCopiesGo) {
    EXPECT_EQ(RecoveryCopyBeside("/b/book.xml"), "/b/book.xml.recovery");
    EXPECT_EQ(RecoveryFolder(), Folder());
    {
        // Without XDG_DATA_HOME (or with a relative one) the default under HOME.
        ScopedEnv home("HOME", "/home/ann");
        for (const char* data : {static_cast<const char*>(nullptr), "", "relative"}) {
            ScopedEnv unset("XDG_DATA_HOME", data);
            EXPECT_EQ(RecoveryFolder(), "/home/ann/.local/share/xml2quillet/recovery");
        }
        ScopedEnv noData("XDG_DATA_HOME", nullptr);
        ScopedEnv noHome("HOME", nullptr);
        EXPECT_EQ(RecoveryFolder(), "");
        EXPECT_EQ(RecoveryCopyInFolder("/b/book.xml"), "");
    }

    // In the folder: named after the book, and apart for every book.
    const std::string a = RecoveryCopyInFolder("/one/book.xml");
    const std::string b = RecoveryCopyInFolder("/two/book.xml");
    EXPECT_EQ(a.rfind(Folder() + "/book.xml-", 0), 0u) << a;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, RecoveryCopyInFolder("/one/book.xml"));
    // A relative path names the same book as its absolute form.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_.Path());
    EXPECT_EQ(RecoveryCopyInFolder("books/book.xml"), RecoveryCopyInFolder(book_));
    fs::current_path(cwd);
    // A long name stays a name a file may have.
    const std::string longName = "/b/" + std::string(300, 'x') + ".xml";
    EXPECT_LT(fs::path(RecoveryCopyInFolder(longName)).filename().string().size(), 255u);
    // A book that no file holds yet: its copy belongs to this run.
    EXPECT_EQ(RecoveryCopyInFolder(""),
              Folder() + "/untitled-" + std::to_string(::getpid()) + ".recovery");
    EXPECT_EQ(RecoveryCopyPath(""), RecoveryCopyInFolder(""));
}

TEST_F(RecoveryTest, CopyBesideTheBookFoundAndRemoved) {
    ::chmod(book_.c_str(), 0640);
    EXPECT_EQ(FindRecoveryCopy(book_), std::nullopt);
    const std::string copy = WriteRecoveryCopy(book_, "the edited book");
    EXPECT_EQ(copy, book_ + ".recovery");
    EXPECT_EQ(test::ReadBytes(copy), "the edited book");
    EXPECT_EQ(test::ReadBytes(book_), "the saved book");
    EXPECT_EQ(fs::status(copy).permissions(), fs::status(book_).permissions());
    EXPECT_FALSE(fs::exists(Data()));  // nothing outside the book's folder
    // Nothing but the two files: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.File("books")), {}), 2);

    EXPECT_EQ(FindRecoveryCopy(book_), copy);
    WriteRecoveryCopy(book_, "edited again");
    EXPECT_EQ(test::ReadBytes(copy), "edited again");

    RemoveRecoveryCopies(book_);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(FindRecoveryCopy(book_), std::nullopt);
    EXPECT_EQ(test::ReadBytes(book_), "the saved book");
    RemoveRecoveryCopies(book_);  // none left: no failure
}

// Whatever stands at the copy's name, the book keeps its bytes.
TEST_F(RecoveryTest, NeverWritesOverTheBook) {
    for (bool hardLink : {false, true}) {
        const std::string copy = RecoveryCopyBeside(book_);
        fs::remove(copy);
        if (hardLink)
            fs::create_hard_link(book_, copy);
        else
            fs::create_symlink(book_, copy);
        WriteRecoveryCopy(book_, "the edited book");
        EXPECT_EQ(test::ReadBytes(book_), "the saved book") << hardLink;
        EXPECT_EQ(test::ReadBytes(copy), "the edited book") << hardLink;
        EXPECT_FALSE(fs::is_symlink(copy));
    }
}

TEST_F(RecoveryTest, ReadOnlyFolderSendsTheCopyToTheDataFolder) {
    if (::geteuid() == 0) {  // root writes into any folder: this case runs as nobody
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        const test::UnprivilegedRun run =
            test::RunAsNobody({"--gtest_filter=" + name, "--gtest_color=no"});
        if (!run.ran) GTEST_SKIP() << "root writes into any folder, and " << run.output;
        // Passed as nobody, not skipped there.
        EXPECT_TRUE(run.status == 0 && run.output.find("[       OK ] " + name) != std::string::npos)
            << run.output;
        return;
    }
    const std::string books = dir_.File("books");
    ::chmod(books.c_str(), 0555);
    if (::access(books.c_str(), W_OK) == 0) {
        ::chmod(books.c_str(), 0755);
        GTEST_SKIP() << "this user writes into any folder";
    }
    const std::string copy = WriteRecoveryCopy(book_, "the edited book");
    ::chmod(books.c_str(), 0755);

    EXPECT_EQ(copy, RecoveryCopyInFolder(book_));
    EXPECT_EQ(test::ReadBytes(copy), "the edited book");
    EXPECT_EQ(std::distance(fs::directory_iterator(books), {}), 1);  // the book alone
    // The folder made for the copies is the user's alone.
    EXPECT_EQ(fs::status(Folder()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), {}), 1);

    // Found there once the book's folder can be written again.
    EXPECT_EQ(FindRecoveryCopy(book_), copy);
    RemoveRecoveryCopies(book_);
    EXPECT_EQ(FindRecoveryCopy(book_), std::nullopt);
}

// A book whose folder went away (a removed stick) still gets its copy.
TEST_F(RecoveryTest, MissingFolderSendsTheCopyToTheDataFolder) {
    const std::string gone = dir_.File("gone/book.xml");
    const std::string copy = WriteRecoveryCopy(gone, "the edited book");
    EXPECT_EQ(copy, RecoveryCopyInFolder(gone));
    EXPECT_EQ(test::ReadBytes(copy), "the edited book");
    EXPECT_FALSE(fs::exists(dir_.File("gone")));
    EXPECT_EQ(FindRecoveryCopy(gone), copy);
}

TEST_F(RecoveryTest, OnlyARegularFileIsACopy) {
    fs::create_directory(RecoveryCopyBeside(book_));
    EXPECT_EQ(FindRecoveryCopy(book_), std::nullopt);
    fs::create_directories(Folder());
    test::WriteBytes(RecoveryCopyInFolder(book_), "left in the folder");
    EXPECT_EQ(FindRecoveryCopy(book_), RecoveryCopyInFolder(book_));
}

TEST_F(RecoveryTest, UntitledBookCopyAndFailures) {
    const std::string copy = WriteRecoveryCopy("", "an imported story");
    EXPECT_EQ(copy, RecoveryCopyInFolder(""));
    EXPECT_EQ(test::ReadBytes(copy), "an imported story");
    RemoveRecoveryCopies("");
    EXPECT_FALSE(fs::exists(copy));

    // Nowhere to write it: the reason names the file.
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    try {
        WriteRecoveryCopy("", "an imported story");
        ADD_FAILURE() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Reason(), "Neither XDG_DATA_HOME nor HOME names a folder");
    }

    // A data folder that is a file: the folder that could not be made.
    ScopedEnv data("XDG_DATA_HOME", book_.c_str());
    try {
        WriteRecoveryCopy("", "an imported story");
        ADD_FAILURE() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.File(), book_ + "/xml2quillet");
        EXPECT_EQ(e.Reason(), "Not a directory");
    }
}

TEST_F(RecoveryTest, TimeOfTheCopy) {
    const std::string copy = WriteRecoveryCopy(book_, "the edited book");
    EXPECT_TRUE(
        std::regex_match(RecoveryCopyTime(copy), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")))
        << RecoveryCopyTime(copy);
    EXPECT_EQ(RecoveryCopyTime(dir_.File("missing")), "");
}

}  // namespace
}  // namespace xq
