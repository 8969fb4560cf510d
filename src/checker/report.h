#pragma once
// Findings of the level checker and the lines they become. A finding names a
// place in a file (line and column as an editor counts them) and says what the
// game will do there, in the form compilers use, so that editors can jump to
// it: FILE:LINE:COLUMN: warning: TEXT. Notes tell what the checker took a file
// for and how a level plays; they count neither as warnings nor as errors.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "play/level_files.h"

namespace checker {

enum class Severity { Note, Warning, Error };

struct Finding {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    Severity severity = Severity::Note;
    std::string text;
    std::uint64_t order = 0;  // keeps findings at one place in the order they were made
};

// The findings of one file, written out in the order of their places.
class FileReport {
public:
    explicit FileReport(std::string path) : path_(std::move(path)) {}

    void Add(const play::FilePosition& at, Severity severity, std::string text);
    void Note(const play::FilePosition& at, std::string text) { Add(at, Severity::Note, std::move(text)); }
    void Warn(const play::FilePosition& at, std::string text) { Add(at, Severity::Warning, std::move(text)); }
    void Error(const play::FilePosition& at, std::string text) { Add(at, Severity::Error, std::move(text)); }
    // A finding written after all the others, whatever its place: the verdict on the file.
    void Conclude(const play::FilePosition& at, Severity severity, std::string text);
    // The first slip that moves everything after it (a comma that cuts a row,
    // say): every warning and error made from now on (the file is read in
    // order, and the map is judged after it is read) says that it follows
    // from `cause` ("the comma at line 5, column 11"). Only the first counts.
    void FollowsFrom(const play::FilePosition& at, std::string cause);

    const std::string& Path() const { return path_; }
    int Errors() const { return errors_; }
    int Warnings() const { return warnings_; }
    // Every finding, the verdicts last.
    std::vector<Finding> Findings() const;

    // Writes every finding, sorted by line and column, one a line.
    void WriteTo(std::ostream& out) const;

private:
    std::string path_;
    std::vector<Finding> findings_;
    std::vector<Finding> conclusions_;
    int errors_ = 0;
    int warnings_ = 0;
    std::optional<play::FilePosition> causeAt_;
    std::string cause_;
};

// A text of a game file as it can stand in a finding: printable ASCII as it
// is, code page 437's characters 128-254 in UTF-8 (as the screen shows them),
// every other byte as <code N>, and cut with "..." after `maxChars` characters.
std::string Shown(const std::string& text, std::size_t maxChars = 40);
// "1 star", "3 stars": a count with its noun, the plural made with an s.
std::string Counted(long long count, const std::string& noun);

}  // namespace checker
