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

void PhoneScreen::Select(int choice) {
    Selected = Choices.empty() ? 0 : std::clamp(choice, 0, static_cast<int>(Choices.size()) - 1);
}

PhoneReader::PhoneReader(const TBook& book)
    : book_(book),
      title_(Cp1251ToUtf8(book.ProjectName)),
      pictureFolder_(PictureFolderPath(book)),
      music_(IsFile(MusicSource(book))) {}

PhoneScreen PhoneReader::Base() const {
    PhoneScreen screen;
    screen.Title = title_;
    screen.Commands.push_back(kCommandExit);
    if (music_) screen.Commands.push_back(kCommandMusic);
    return screen;
}

PhoneScreen PhoneReader::Show(int index) const {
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
            for (const ChoiceLink& link : scan.Links) {
                screen.Choices.push_back(Cp1251ToUtf8(link.Caption));
                screen.Targets.push_back(link.Target);
            }
        }
    }
    screen.Text = Cp1251ToUtf8(TrimmedEnd(WithoutCarriageReturns(std::move(text))));
    screen.Commands.push_back(screen.Choices.empty() ? kCommandNext : kCommandChoose);
    return screen;
}

PhoneScreen PhoneReader::EndScreen() const {
    PhoneScreen screen = Base();
    screen.Type = PhoneScreen::Kind::End;
    screen.Text = "Конец книги.";
    screen.Commands.push_back(kCommandRestart);
    return screen;
}

int PhoneReader::Find(const std::string& id) const { return TagIndexOf(book_, id); }

PhoneScreen PhoneReader::Open(const std::string& id, const std::string& written) const {
    const int found = Find(id);
    if (found == 0) {
        PhoneScreen alert = Base();
        alert.Type = PhoneScreen::Kind::Alert;
        alert.Alert = "Нет такой главы: " + Cp1251ToUtf8(written);
        return alert;
    }
    return Show(found);
}

PhoneScreen PhoneReader::Step(const PhoneScreen& from, int choice) const {
    if (from.Type == PhoneScreen::Kind::End) return Show(First());
    // On a question the left key is "Выбрать": the selected choice, never Next.
    if (choice < 0 && !from.Choices.empty()) choice = from.Selected;
    if (choice >= 0) {
        if (choice >= static_cast<int>(from.Targets.size())) return from;
        const std::string& target = from.Targets[static_cast<size_t>(choice)];
        return Open(StoredId(target), target);
    }
    if (from.Type != PhoneScreen::Kind::Chapter) return from;
    const std::string& next = from.Next;
    if (Find(next) == 0 && IsEndMarker(next)) return EndScreen();
    return Open(next, !next.empty() && next.front() == '/' ? next.substr(1) : next);
}

}  // namespace xq
