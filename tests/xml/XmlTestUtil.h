#pragma once
// Helpers of the XML tests: whole-document reading and a program run with an
// argument vector (never a shell), its standard output captured.

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "xml/XmlReader.h"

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

}  // namespace nlx_test
