/*
 * Edits settings text line by line and puts the result back on disk. WriteSettingChanges makes the
 * directory, reads the old text, passes it through ChangedSettingsText and hands the outcome to
 * Replace; a failure before that last step returns with the file untouched. ChangedSettingsText
 * splits the text into lines and makes the changes one after another on that list, with Read
 * telling what a line holds and Same matching names without regard to ASCII case.
 */
#include "host/common/program/settings_write.h"

#include <filesystem>

namespace host::common::inline program {

namespace {

namespace fs = std::filesystem;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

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

// The views in the result point into the caller's line, so they hold only while that string is
// unchanged.
LineRead Read(std::string_view line) {
    LineRead read;
    line = Trim(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') return read;
    if (line.front() == '[') {
        const std::size_t end = line.find(']');
        read.opensSection = true;
        // The length is end - 1 because the name starts after the bracket: for "[keys]", end is 5
        // and 4 characters are taken. Without a closing bracket the rest of the line is the name.
        read.section = Trim(line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        return read;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return read;
    read.name = Trim(line.substr(0, equals));
    read.value = Trim(line.substr(equals + 1));
    return read;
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
    // Each change sees the lines the earlier ones left, so two new settings for a missing section
    // share one new header.
    for (const SettingChange& change : changes) {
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
            // Comments count here, blank lines do not: with "[sound]" at 0, "volume = 50" at 1 and
            // a blank at 2, sectionEnd is 2 and a new setting goes in before the blank.
            if (!Trim(lines[i]).empty()) sectionEnd = i + 1;
            if (read.name.empty() || !Same(read.name, change.name)) continue;
            if (change.remove) {
                // The value must match too, so other bindings of the same name stay.
                if (Same(read.value, change.value)) lines[i] = "# " + lines[i];
                continue;
            }
            // The name as written, and the new value.
            const std::size_t equals = lines[i].find('=');
            // "Volume = 70" set to 80 keeps "Volume " and becomes "Volume = 80". The loop goes on,
            // so a repeated setting gets the new value on every line.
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

Result WriteSettingChanges(console::GameFiles& files, const std::string& path,
                           const std::vector<SettingChange>& changes) {
    if (path.empty()) return Result::Failed("there is no place for a settings file (HOME is not set)");
    const auto failed = [&](const std::string& what) {
        return Result::Failed("cannot write the settings file " + path + ": " + what);
    };
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent, and an empty path must not reach create_directories; a
    // directory already there is no error.
    if (!parent.empty()) fs::create_directories(parent, error);
    if (error) return failed(error.message());
    std::string text;
    switch (files.ReadAll(path, MaxSettingsBytes, text)) {
        case console::FileResult::Done:
            break;
        // A missing file counts as empty text, so the changes alone make up the new one.
        case console::FileResult::NotFound:
            text.clear();
            break;
        case console::FileResult::TooLarge:
            return failed("it is larger than " + std::string(MaxSettingsBytesText));
        case console::FileResult::NotPlainFile:
            return failed("it is not a plain file");
        case console::FileResult::CannotOpen:
        case console::FileResult::CannotWrite:
            return failed("it cannot be read");
    }
    if (files.Replace(path, ChangedSettingsText(text, changes)) != console::FileResult::Done)
        return failed("the new file could not be put in its place; the old one is as it was");
    return Result::Done();
}

}  // namespace host::common::program
