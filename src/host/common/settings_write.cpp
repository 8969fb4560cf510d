/*
 * Changes settings in a sectioned text file while keeping its other lines, comments and order.
 * WriteSettingChanges finds the real file behind a link, reads it whole, passes the text through
 * ChangedSettingsText, and puts the result in a temporary file beside it that is renamed over the
 * old one. A failure before the rename therefore leaves the old settings untouched. The text step
 * does no file access and scans the lines again for each change, so later changes see earlier
 * ones.
 */
#include "host/common/settings_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host::common {

namespace {

namespace fs = std::filesystem;

// Strips spaces and tabs at both ends, but a carriage return only at the back. The result is a
// view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Only ASCII letters are folded, whatever the locale: "Sound" equals "SOUND", but other bytes must
// match exactly.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// One line of the file as the reader sees it: the section it opens, or the
// setting it holds (nothing for a comment or a blank line).
struct LineRead {
    bool opensSection = false;
    std::string_view section;
    std::string_view name;
    std::string_view value;
};

LineRead Read(std::string_view line) {
    LineRead read;
    line = Trim(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') return read;
    if (line.front() == '[') {
        const std::size_t end = line.find(']');
        read.opensSection = true;
        // A heading without its ']' takes the rest of the line as its name; text after the ']' is
        // ignored, so "[sound] x" opens "sound".
        read.section = Trim(line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        return read;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return read;
    read.name = Trim(line.substr(0, equals));
    read.value = Trim(line.substr(equals + 1));
    return read;
}

// `whole` becomes true only when the end of the file was reached within MaxSettingsBytes; a file
// of exactly that size still passes. On a failure the text returned is partial and must not be
// written back.
std::string ReadWhole(int fd, bool& whole) {
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            whole = false;
            return text;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > MaxSettingsBytes) {
            whole = false;
            return text;
        }
    }
    whole = true;
    return text;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

std::string ChangedSettingsText(std::string_view text, const std::vector<SettingChange>& changes) {
    const std::string_view lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    for (const SettingChange& change : changes) {
        // A view into a heading line of `lines`: it holds because this scan rewrites only setting
        // lines and the vector grows only after the loop.
        std::string_view section;
        bool done = false;
        std::size_t sectionEnd = std::string::npos;  // after the section's last setting
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const LineRead read = Read(lines[i]);
            if (read.opensSection) {
                section = read.section;
                if (Same(section, change.section)) sectionEnd = i + 1;
                continue;
            }
            if (!Same(section, change.section)) continue;
            if (!Trim(lines[i]).empty()) sectionEnd = i + 1;
            if (read.name.empty() || !Same(read.name, change.name)) continue;
            if (change.remove) {
                // Commented out rather than deleted, and only if it holds the value given; a line
                // with another value stays.
                if (Same(read.value, change.value)) lines[i] = "# " + lines[i];
                continue;
            }
            // The name as written, and the new value.
            const std::size_t equals = lines[i].find('=');
            // What stands before '=' is kept, indent included: "volume=3" set to 5 becomes
            // "volume= 5". The scan goes on, so repeated lines of the setting all get the new
            // value.
            lines[i] = lines[i].substr(0, equals) + "= " + change.value;
            done = true;
        }
        if (done || change.remove) continue;
        const std::string setting = change.name + " = " + change.value;
        if (sectionEnd == std::string::npos) {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + change.section + "]");
            lines.push_back(setting);
        } else {
            // Goes below the section's last line that is not blank. With "[window]", "scale = 2",
            // "", "[sound]", a new window setting has sectionEnd 2 and lands before the empty
            // line.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), setting);
        }
    }
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += lineEnd;
    }
    return out;
}

Result WriteSettingChanges(const std::string& path, const std::vector<SettingChange>& changes) {
    if (path.empty()) return Result::Failed("there is no place for a settings file (HOME is not set)");
    const auto failed = [&](const std::string& what) {
        return Result::Failed("cannot write the settings file " + path + ": " + what);
    };
    // A link is followed: the file it leads to is the one written.
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(target, error))) target = fs::weakly_canonical(target, error);
    if (error && error != std::errc::no_such_file_or_directory) return failed(error.message());
    error.clear();
    fs::create_directories(target.parent_path(), error);
    if (error) return failed(error.message());
    std::string text;
    mode_t mode = 0644;
    // O_NONBLOCK keeps the open from hanging on a pipe with no writer, and O_NOFOLLOW makes it
    // fail if the last part of the path is still a link. A missing file is no failure: the text
    // stays empty and the mode 0644.
    const int in = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in >= 0) {
        struct stat info {};
        bool whole = false;
        if (::fstat(in, &info) == 0 && S_ISREG(info.st_mode)) {
            mode = info.st_mode & 07777;
            text = ReadWhole(in, whole);
        }
        ::close(in);
        if (!whole)
            return failed("it is not a plain text file of at most " + std::string(MaxSettingsBytesText));
    } else if (errno != ENOENT) {
        return failed(std::strerror(errno));
    }
    const std::string changed = ChangedSettingsText(text, changes);
    // In the target's own directory, because rename cannot cross file systems. O_EXCL below
    // refuses a name already there instead of overwriting it.
    const std::string temporary = target.string() + ".new-" + std::to_string(::getpid());
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) return failed(std::strerror(errno));
    // Synced before the rename, so that after a crash the settings name does not lead to contents
    // that never reached the disk.
    const bool written = WriteAll(out, changed) && ::fsync(out) == 0;
    const int saved = errno;
    if (::close(out) != 0 || !written) {
        ::unlink(temporary.c_str());
        return failed(std::strerror(written ? errno : saved));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return failed(std::strerror(renameError));
    }
    // The rename itself on the disk.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a failure here is not reported.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Result::Done();
}

std::string SettingWord(bool yes) { return yes ? "yes" : "no"; }
std::string SettingWord(PixelShape shape) { return shape == PixelShape::Square ? "square" : "4:3"; }
std::string SettingWord(Renderer renderer) {
    switch (renderer) {
        case Renderer::Software:
            return "software";
        case Renderer::Accelerated:
            return "accelerated";
        case Renderer::Auto:
            break;
    }
    return "auto";
}

}  // namespace host::common
