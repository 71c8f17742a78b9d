/*
 * Builds the screens of the phone reader from a book's chapters and works out which screen a key
 * press leads to. Show fills a PhoneScreen from a chapter's fields; Step takes that screen back
 * with a choice and returns the next, so the reading position lives in the screen, not in
 * PhoneReader. Follow and Open turn an id into a chapter, the end screen or an alert. Captions and
 * text are cut as Windows-1251 bytes and decoded last, while Next and Targets stay undecoded for
 * the id lookup.
 */
#include "preview/PhoneScreen.h"

#include <sys/stat.h>

#include <algorithm>

#include "check/ChoiceLinks.h"
#include "check/StoryGraph.h"
#include "model/ChapterIds.h"
#include "packager/PackagePaths.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

// stat follows links, so a link to a regular file counts, while a folder or a missing path does
// not.
bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithoutCarriageReturns(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// The reader drops the blanks the project file leaves before the closing tag.
std::string TrimmedEnd(std::string s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

}  // namespace

const char* CommandType(std::string_view command) {
    if (command == kCommandExit) return "exit";
    if (command == kCommandRestart || command == kCommandMusic) return "screen";
    return "ok";
}

SoftKeys PlaceCommands(const std::vector<std::string>& commands) {
    auto left = std::find_if(commands.begin(), commands.end(), [](const std::string& c) {
        return std::string_view(CommandType(c)) == "ok";
    });
    // The end screen has no "ok" command, so Сначала takes the left key. If Выход is the only
    // command, left stays at end() and the left key stays empty.
    if (left == commands.end())
        left = std::find_if(commands.begin(), commands.end(), [](const std::string& c) {
            return std::string_view(CommandType(c)) != "exit";
        });
    SoftKeys keys;
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        if (it == left)
            keys.Left = *it;
        else
            keys.Right.push_back(*it);
    }
    return keys;
}

std::string CaptionAsListed(std::string_view caption) {
    if (caption.size() <= kCaptionLine) return std::string(caption);
    std::string out;
    size_t lineLength = 0;
    size_t at = 0;
    while (at < caption.size()) {
        at = std::min(caption.find_first_not_of(' ', at), caption.size());
        const size_t end = std::min(caption.find(' ', at), caption.size());
        const size_t word = end - at;
        if (word > 0) {
            // The 1 is the blank between words. "один два три четыре пять" breaks before "четыре",
            // since 12 + 1 + 6 = 19 exceeds 16; the second line then holds 6 + 1 + 4 = 11. The
            // blank written before the break is not counted.
            if (lineLength > 0 && lineLength + 1 + word > kCaptionLine) {
                out += " \n";
                lineLength = 0;
            } else if (lineLength > 0) {
                out += ' ';
                ++lineLength;
            }
            out += caption.substr(at, word);
            lineLength += word;
        }
        at = end;
    }
    return out;
}

std::string CaptionOnOneLine(std::string listed) {
    listed.erase(std::remove(listed.begin(), listed.end(), '\n'), listed.end());
    return listed;
}

void PhoneScreen::Select(int choice) {
    // An empty list is handled apart because clamp would get an upper bound of -1, below its lower
    // one.
    Selected = Choices.empty() ? 0 : std::clamp(choice, 0, static_cast<int>(Choices.size()) - 1);
}

// The book is held by reference and must outlive the reader. Title, picture folder and the music
// check are taken once here, so later changes to them do not show.
PhoneReader::PhoneReader(const TBook& book)
    : book_(book),
      title_(Cp1251ToUtf8(book.ProjectName)),
      pictureFolder_(PictureFolderPath(book)),
      music_(IsFile(MusicSource(book))) {}

PhoneScreen PhoneReader::Base() const {
    PhoneScreen screen;
    screen.Title = title_;
    return screen;
}

// After the screen's own commands, as the reader adds them: Музыка, then Выход.
void PhoneReader::Finish(PhoneScreen& screen) const {
    if (music_) screen.Commands.push_back(kCommandMusic);
    screen.Commands.push_back(kCommandExit);
}

PhoneScreen PhoneReader::Show(int index) const {
    // Tags count from 1, so the 0 that First gives for an empty book lands on the end screen.
    if (index < 1 || index > book_.TagCount) return EndScreen();
    return Show(index, book_.Tags[index]);
}

PhoneScreen PhoneReader::Show(int index, const TMyTag& tag) const {
    PhoneScreen screen = Base();
    screen.Chapter = index;
    screen.Id = Cp1251ToUtf8(tag.Id);
    screen.Next = WithoutCarriageReturns(tag.Next);
    // "/" stands for no picture; one missing from the package is left out.
    if (tag.Splash.size() > 1) {
        std::string path = PictureSource(pictureFolder_, tag.Splash);
        if (IsFile(path)) screen.Picture = std::move(path);
    }
    std::string text = tag.Text;
    if (tag.IsQuestion) {
        LinkScan scan = ScanChoiceLinks(tag.Text);
        // A question without links reads like a text chapter.
        if (!scan.Links.empty()) {
            text = ShownQuestionText(tag.Text);
            screen.WrapChoices = true;
            for (const ChoiceLink& link : scan.Links) {
                // Choices and Targets grow together, so one index serves both in Step.
                screen.Choices.push_back(Cp1251ToUtf8(CaptionAsListed(link.Caption)));
                screen.Targets.push_back(link.Target);
            }
        }
    }
    screen.Text = Cp1251ToUtf8(TrimmedEnd(WithoutCarriageReturns(std::move(text))));
    screen.Commands.push_back(screen.Choices.empty() ? kCommandNext : kCommandChoose);
    Finish(screen);
    return screen;
}

PhoneScreen PhoneReader::EndScreen() const {
    PhoneScreen screen = Base();
    screen.Type = PhoneScreen::Kind::End;
    screen.Text = "Конец книги.";
    screen.Commands.push_back(kCommandRestart);
    Finish(screen);
    return screen;
}

int PhoneReader::Find(const std::string& id) const {
    // An index made earlier is not refreshed: after a change to the table, IndexIds must run
    // again.
    if (ids_.empty()) return TagIndexOf(book_, id);
    const auto found = ids_.find(id);
    return found == ids_.end() ? 0 : found->second;
}

void PhoneReader::IndexIds() {
    ids_.clear();
    ids_.reserve(static_cast<std::size_t>(book_.TagCount));
    // emplace keeps an existing key: if chapters 2 and 5 share an id, it stays with 2.
    for (int k = 1; k <= book_.TagCount; ++k) ids_.emplace(book_.Tags[k].Id, k);
}

PhoneScreen PhoneReader::Open(const std::string& id, const std::string& written) const {
    const int found = Find(id);
    if (found == 0) {
        PhoneScreen alert = Base();
        alert.Type = PhoneScreen::Kind::Alert;
        alert.Alert = "Нет такой главы: " + Cp1251ToUtf8(written);
        Finish(alert);
        return alert;
    }
    return Show(found);
}

PhoneScreen PhoneReader::Step(const PhoneScreen& from, int choice) const {
    if (from.Type == PhoneScreen::Kind::End) return Show(First());
    // On a question the left key is "Выбрать": the selected choice, never Next.
    if (choice < 0 && !from.Choices.empty()) choice = from.Selected;
    if (choice >= 0) {
        // An alert has no targets, so a click on it returns it unchanged, as does a choice past
        // the list.
        if (choice >= static_cast<int>(from.Targets.size())) return from;
        const std::string& target = from.Targets[static_cast<size_t>(choice)];
        return Follow(StoredId(target), target);
    }
    if (from.Type != PhoneScreen::Kind::Chapter) return from;
    const std::string& next = from.Next;
    // The lookup uses Next as stored, while an alert names it without the leading slash: "/5" is
    // shown as "5".
    return Follow(next, !next.empty() && next.front() == '/' ? next.substr(1) : next);
}

PhoneScreen PhoneReader::Follow(const std::string& id, const std::string& written) const {
    // The end marker counts only when no chapter bears that id, so such a chapter is opened
    // instead.
    if (Find(id) == 0 && IsEndMarker(id)) return EndScreen();
    return Open(id, written);
}

}  // namespace xq
