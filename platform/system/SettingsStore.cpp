/*
 * Keeps settings as a map of sections to key and value maps, read whole from a text file and
 * written back whole. Load and Save touch the disk, while Get and Set work on the map alone, so a
 * change lasts only once Save has run. Escape and Unescape are a pair: what one writes the other
 * must read back, or keys and values change on a round trip. Nothing here locks the map, so
 * threads that share a store need their own lock.
 */
#include "platform/system/SettingsStore.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/system/FileReplace.h"
#include "platform/system/UserFolders.h"

namespace {

// Backslash escapes for line ends, backslashes and the one character that
// ends the field ('=' in keys, ']' in section names).
std::string Escape(const std::string& text, char special) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c == special)
                    out += '\\';
                out += c;
        }
    }
    return out;
}

// Reads an escaped field up to an unescaped 'stop' (or the end); returns the
// position after the field.
size_t Unescape(const std::string& line, size_t i, char stop, std::string& out) {
    // Clears the output even when the field is empty, so Load can reuse one section string from
    // header to header.
    out.clear();
    while (i < line.size() && line[i] != stop) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
            char e = line[i++];
            // Any escaped character other than n and r stands for itself. That covers the
            // backslash, the stop character and the one Save puts before a leading '['. A lone
            // backslash at the end of the line is kept as it is.
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out += c;
        }
    }
    return i;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

NLX_SettingsStore::NLX_SettingsStore(std::string path) : m_path(std::move(path)) {}

std::string NLX_SettingsStore::ConfigHome() {
    return NLX_UserConfigHome();
}

// Values are dropped before the file is opened and filled only after it has been read completely,
// so a failed read leaves no half-loaded store.
int NLX_SettingsStore::Load() {
    m_sections.clear();
    int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    std::string data;
    char block[8192];
    int error = 0;
    while (true) {
        ssize_t n = read(fd, block, sizeof(block));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        // Checked before appending, so the buffer never grows past the limit; a file of exactly
        // kMaxFileSize still loads.
        if (data.size() + static_cast<size_t>(n) > kMaxFileSize) {
            error = EFBIG;
            break;
        }
        data.append(block, static_cast<size_t>(n));
    }
    close(fd);
    if (error != 0)
        return error;

    std::string section;
    m_sections.clear();
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        // Accepts files with CR LF line ends. A value that itself ends in a carriage return
        // survives, because Escape stored it as a backslash and 'r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Unescape returns the position of the closing bracket, or the line's length when
            // there is none: "[ab" gives 3, its size, and counts as broken.
            size_t close = Unescape(line, 1, ']', section);
            if (close >= line.size())
                section.clear();  // a broken header: back to the root
            continue;
        }
        std::string key, value;
        size_t equals = Unescape(line, 0, '=', key);
        if (equals >= line.size())
            continue;  // not a value line
        // Splits at the first unescaped '=' only, so "a\=b=c=d" gives the key "a=b" and the value
        // "c=d".
        Unescape(line, equals + 1, '\0', value);
        // A key that appears twice in a section keeps its last value; sections of the same name
        // are merged.
        m_sections[section][key] = value;
    }
    return 0;
}

int NLX_SettingsStore::Save() const {
    std::string text;
    // The root's values go out first, because Load assigns to it the lines that come before any
    // header.
    auto root = m_sections.find(std::string());
    auto writeValues = [&text](const std::map<std::string, std::string>& values) {
        for (const auto& [key, value] : values) {
            std::string k = Escape(key, '=');
            // A key must not read back as a section, a comment or a blank line.
            if (!k.empty() && (k[0] == '[' || k[0] == ';' || k[0] == '#'))
                k.insert(0, 1, '\\');
            text += k + "=" + Escape(value, '\0') + "\n";
        }
    };
    if (root != m_sections.end())
        writeValues(root->second);
    for (const auto& [name, values] : m_sections) {
        if (name.empty())
            continue;
        text += "[" + Escape(name, ']') + "]\n";
        writeValues(values);
    }

    // The folder must exist first, since the replacement creates its temporary file there.
    if (int error = NLX_MakeProgramFolders(FolderOf(m_path)))
        return error;
    return NLX_ReplaceFile(m_path, text, NLX_FILE_MODE_PRIVATE);
}

bool NLX_SettingsStore::Get(const std::string& section, const std::string& key,
                            std::string& value) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return false;
    auto v = s->second.find(key);
    if (v == s->second.end())
        return false;
    value = v->second;
    return true;
}

void NLX_SettingsStore::Set(const std::string& section, const std::string& key,
                            const std::string& value) {
    m_sections[section][key] = value;
}
