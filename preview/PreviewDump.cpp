// Prints what the phone reader shows on opening each chapter of a book and
// where each of its commands leads, one fact a line, in the form of the
// reader harness's ScreenDump: the two outputs must be equal.
//
// Usage: preview_dump BOOK.xml
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "platform/Encoding.h"
#include "preview/PhoneScreen.h"
#include "project/Loader.h"

namespace {

class QuietView : public xq::IMainView {
public:
    void ShowMessage(xq::MessageKind kind, const std::string& text,
                     const std::string& details) override {
        if (kind == xq::MessageKind::Error) std::cerr << text << " " << details << "\n";
    }
    void ClearList() override {}
    void AppendListLine(const std::string&) override {}
};

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// The size a PNG's header gives; the example and test books hold PNGs.
std::string PictureSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N') return "?";
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return std::to_string(be(16)) + "x" + std::to_string(be(20));
}

void PrintOutcome(const xq::PhoneScreen& to, const std::string& label) {
    std::cout << "step " << label << ": ";
    if (to.Type == xq::PhoneScreen::Kind::Alert)
        std::cout << "alert " << to.Alert << "\n";
    else if (to.Type == xq::PhoneScreen::Kind::End)
        std::cout << "end\n";
    else
        std::cout << "text " << Escaped(to.Text) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: preview_dump BOOK.xml\n";
        return 2;
    }
    auto book = std::make_unique<xq::TBook>();
    QuietView view;
    xq::LoadProject(*book, view, argv[1]);
    if (book->ErrorFlag) return 1;
    xq::PhoneReader reader(*book);
    for (int i = 1; i <= book->TagCount; ++i) {
        const xq::PhoneScreen screen = reader.Show(i);
        // As the index lists it, without the "/" loading puts in front.
        std::cout << "chapter " << xq::Cp1251ToUtf8(book->Tags[i].Id.substr(1)) << "\n";
        std::cout << "title " << screen.Title << "\n";
        if (!screen.Picture.empty()) std::cout << "picture " << PictureSize(screen.Picture) << "\n";
        if (!screen.Text.empty()) std::cout << "text " << Escaped(screen.Text) << "\n";
        if (screen.WrapChoices) std::cout << "choice fit wrap on\n";
        for (const std::string& choice : screen.Choices)
            std::cout << "choice " << Escaped(choice) << "\n";
        for (const std::string& command : screen.Commands)
            std::cout << "command " << command << " " << xq::CommandType(command) << "\n";
        if (screen.Choices.empty()) PrintOutcome(reader.Step(screen, -1), reader.Words().Next);
        for (size_t c = 0; c < screen.Choices.size(); ++c)
            PrintOutcome(reader.Step(screen, static_cast<int>(c)), Escaped(screen.Choices[c]));
    }
    return 0;
}
