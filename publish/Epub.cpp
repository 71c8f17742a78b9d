/*
 * Packs the entries of a book into a ZIP archive held in memory, then writes that to disk in one
 * step. Compression runs first, on two threads, and the archive is put together afterwards on the
 * calling thread alone. The results are matched to the entries by index, so both lists keep the
 * same order and length. libzip's failures are turned into exceptions carrying its reason.
 */
#include "publish/Epub.h"

#include <zip.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "packager/Deflate.h"
#include "platform/Files.h"

namespace xq {
namespace {

// 1 January 2000, 00:00, as a ZIP entry dates it: the same every export.
constexpr zip_uint16_t kDosTime = 0;
// Years count from 1980 in the top bits, then month, then day: 20, 1, 1.
constexpr zip_uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;

[[noreturn]] void Fail(const std::string& what, zip_error_t* error) {
    throw std::runtime_error("Can't make the EPUB archive: " + what + ": " +
                             zip_error_strerror(error));
}

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The bytes the archive wrote into its memory source.
std::string SourceBytes(zip_source_t* source) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) ||
        zip_source_open(source) < 0)
        Fail("reading it back", zip_source_error(source));
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t read = zip_source_read(source, bytes.data(), st.size);
    zip_source_close(source);
    // A short read counts as a failure, so a truncated archive is not returned.
    if (read < 0 || static_cast<zip_uint64_t>(read) != st.size)
        Fail("reading it back", zip_source_error(source));
    return bytes;
}

// The entries not stored, deflated ahead of the archive by this thread
// and one more; an empty result for the stored ones.
std::vector<Deflated> DeflatedEntries(const std::vector<EpubEntry>& entries) {
    // The views point into the entries' own bytes, so the entries must stay unchanged until the
    // work is done.
    std::vector<std::optional<std::string_view>> inputs;
    for (const EpubEntry& entry : entries)
        inputs.push_back(entry.Stored ? std::nullopt
                                      : std::optional<std::string_view>(entry.Bytes));
    SharedDeflation deflation(std::move(inputs));
    std::exception_ptr helperFailure;
    std::thread helper([&deflation, &helperFailure] {
        try {
            deflation.Work();
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is carried
            // over to the caller.
            helperFailure = std::current_exception();
        }
    });
    std::exception_ptr failure;
    try {
        deflation.Work();
    } catch (...) {
        // Held back until the helper is joined: destroying a thread that is still joinable ends
        // the program, and the helper uses locals of this function.
        failure = std::current_exception();
    }
    helper.join();
    // The helper's failure is read only after the join, and counts when this thread had none.
    if (!failure) failure = helperFailure;
    if (failure) std::rethrow_exception(failure);
    return deflation.Results();
}

}  // namespace

std::string EpubArchive(const std::vector<EpubEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> memory(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!memory) Fail("memory", &error);
    zip_t* zip = zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error);
    if (!zip) Fail("opening", &error);
    // The archive's close would free the source: it is read after.
    zip_source_keep(memory.get());
    const std::vector<Deflated> deflated = DeflatedEntries(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EpubEntry& entry = entries[i];
        // Stored where deflating saves nothing, as zip does.
        const bool store = entry.Stored || deflated[i].Data.size() >= entry.Bytes.size();
        // Neither the entry's bytes nor the deflated data may go away before zip_close, which is
        // when libzip reads its sources. An empty entry is stored, as 0 >= 0.
        zip_source_t* source =
            store ? zip_source_buffer(zip, entry.Bytes.data(), entry.Bytes.size(), 0)
                  : DeflatedZipSource(zip, deflated[i]);
        const zip_int64_t index =
            source ? zip_file_add(zip, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns a source only once it has been added; until then it is freed here.
            if (source) zip_source_free(source);
            // Copied before the discard, which frees the archive the text belongs to.
            const std::string reason = zip_strerror(zip);
            zip_discard(zip);
            throw std::runtime_error("Can't make the EPUB archive: " + entry.Name + ": " + reason);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // Without this libzip would compress the entry by its default method.
        if (store) zip_set_file_compression(zip, at, ZIP_CM_STORE, 0);
        zip_file_set_dostime(zip, at, kDosTime, kDosDate, 0);
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(zip) != 0) {
        const std::string reason = zip_strerror(zip);
        zip_discard(zip);
        throw std::runtime_error("Can't make the EPUB archive: " + reason);
    }
    return SourceBytes(memory.get());
}

std::string BuildEpub(const TBook& book) { return EpubArchive(EpubEntries(book)); }

void WriteEpub(const TBook& book, const std::string& path) {
    CheckOutputFile(path, book.ProjectFilePath);
    const std::string bytes = BuildEpub(book);
    // Building takes time and the path may have come to name something else meanwhile, so it is
    // checked again just before the write.
    CheckOutputFile(path, book.ProjectFilePath);
    WriteFileAtomic(path, bytes);
}

}  // namespace xq
