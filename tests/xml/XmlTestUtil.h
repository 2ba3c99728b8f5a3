#pragma once
// Helpers of the XML tests: whole-document reading and a program run with an
// argument vector (never a shell), its standard output captured.

#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "xml/XmlReader.h"
#include "xml/XmlText.h"
#include "xml/XmlWriter.h"

namespace nlx_test {

// Every node of a document; stops at the first failure, which it returns.
inline NLX_Status ReadAllNodes(NLX_XmlReader& reader, std::vector<NLX_XmlElement>& nodes) {
    for (;;) {
        NLX_XmlElement element;
        NLX_Status status = reader.ReadNode(element);
        if (status != 0)
            return status;
        nodes.push_back(element);
    }
}

// Exit code of the program, or -1 when it could not run.
inline int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr,
                      const std::string& input = std::string()) {
    int out[2];
    int in[2];
    if (pipe(out) != 0)
        return -1;
    if (pipe(in) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty()) {
        ssize_t ignored = write(in[1], input.data(), input.size());
        (void)ignored;
    }
    close(in[1]);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return -1;
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A random tree of names, attributes and texts written bare, and the nodes a
// reader must give back: the characters of the alphabet, white space at the
// ends of texts, control characters and non-ASCII included. A character XML
// cannot carry reads back as U+FFFD; end tags of elements left open at the
// end are not listed.
inline std::string RandomDocument(std::mt19937& random, std::vector<NLX_XmlElement>& expected) {
    const std::wstring alphabet =
        L"abcxyz019 &<>\"'\x11\u00E9\u4E2D\U0001F600\t\n\r\x01\x08\x0B\x0C\x1F\uFFFE\uFFFF";
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto word = [&](const std::wstring& chars, size_t maxLength) {
        std::wstring w;
        for (size_t i = pick(maxLength) + 1; i > 0; --i) w += chars[pick(chars.size())];
        return w;
    };
    auto asRead = [](std::wstring text) {
        for (wchar_t& c : text) {
            if (c != NLX_XML_NO_BREAK_SPACE && !NLX_XmlIsChar(static_cast<uint32_t>(c)))
                c = 0xFFFD;
        }
        return text;
    };
    auto element = [](const std::wstring& name, const std::wstring& text, NLX_XmlNodeKind kind) {
        NLX_XmlElement e;
        e.Set(name, text);
        e.SetKind(kind);
        return e;
    };
    expected.clear();
    NLX_XmlWriter w;
    std::string out;
    w.Open(&out, NLX_XML_FORM_BARE, L"");
    int depth = 0;
    for (int step = 0; step < 40; ++step) {
        size_t action = pick(3);
        if (action == 2 && depth > 0) {
            w.WriteEndElement();
            --depth;
            continue;
        }
        NLX_XmlElement e = element(word(L"abcdefgh", 6), L"", NLX_XML_NODE_START);
        // blanks at either end in half of the texts
        std::wstring text = word(alphabet, 8);
        if (pick(2) == 0)
            text = L" " + text + L" ";
        e.SetText(text);
        NLX_XmlElement read = element(e.Name(), asRead(text), NLX_XML_NODE_START);
        for (size_t a = pick(3); a > 0; --a) {
            std::wstring name = word(L"klmn", 3);
            std::wstring value = word(alphabet, 6);
            e.SetAttribute(name, value);
            read.SetAttribute(name, asRead(value));
        }
        expected.push_back(read);
        if (action == 0) {
            w.WriteStartElement(e);
            ++depth;
        } else {
            w.WriteElement(e);
            expected.push_back(element(e.Name(), L"", NLX_XML_NODE_END));
        }
    }
    while (depth-- > 0) w.WriteEndElement();
    w.Close();
    return out;
}

}  // namespace nlx_test
