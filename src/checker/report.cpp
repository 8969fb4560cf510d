/*
 * Collects the findings of one file and turns them into sorted output lines. Ordinary findings and
 * verdicts sit in separate lists, so that sorting by place cannot move a verdict up. Once a cause
 * is set, it marks the warnings and errors added later, so the order of the calls shapes the
 * texts.
 */
#include "checker/report.h"

#include <algorithm>

#include "console/shown_text.h"

namespace checker {

void FileReport::Add(const play::FilePosition& at, Severity severity, std::string text) {
    Finding finding;
    finding.line = at.line;
    finding.column = at.column;
    finding.severity = severity;
    finding.text = std::move(text);
    if (causeAt_ && severity != Severity::Note) finding.text += " (this follows from " + cause_ + ")";
    finding.order = findings_.size();
    findings_.push_back(std::move(finding));
    if (severity == Severity::Error) ++errors_;
    if (severity == Severity::Warning) ++warnings_;
}

void FileReport::FollowsFrom(const play::FilePosition& at, std::string cause) {
    // A later cause is ignored, and findings already made are not changed.
    if (causeAt_) return;
    causeAt_ = at;
    cause_ = std::move(cause);
}

// Goes through Add so that the verdict is counted and given its cause like other findings, then
// moves it out of the list that is sorted.
void FileReport::Conclude(const play::FilePosition& at, Severity severity, std::string text) {
    Add(at, severity, std::move(text));
    conclusions_.push_back(std::move(findings_.back()));
    findings_.pop_back();
}

void FileReport::WriteTo(std::ostream& out) const {
    std::vector<const Finding*> sorted;
    sorted.reserve(findings_.size() + conclusions_.size());
    for (const Finding& finding : findings_) sorted.push_back(&finding);
    // The stable sort keeps findings at the same line and column in the order they were made.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
        if (a->line != b->line) return a->line < b->line;
        return a->column < b->column;
    });
    for (const Finding& finding : conclusions_) sorted.push_back(&finding);
    for (const Finding* finding : sorted) {
        const char* label = finding->severity == Severity::Error     ? "error"
                            : finding->severity == Severity::Warning ? "warning"
                                                                     : "note";
        out << console::EscapedText(path_) << ':' << finding->line << ':' << finding->column << ": " << label << ": "
            << finding->text << '\n';
    }
}

std::vector<Finding> FileReport::Findings() const {
    std::vector<Finding> all = findings_;
    all.insert(all.end(), conclusions_.begin(), conclusions_.end());
    return all;
}

std::string Shown(const std::string& text, std::size_t maxChars) {
    std::string shown;
    std::size_t count = 0;
    for (const char c : text) {
        // Checked before a character is added, so a text of exactly `maxChars` bytes gets no
        // "...". Bytes of the input are counted, not the longer forms they turn into.
        if (count == maxChars) {
            shown += "...";
            break;
        }
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code < 127) {
            shown += c;
        } else if (code >= 128 && code < 255) {
            shown += console::Cp437Utf8(code);
        } else {
            shown += "<code " + std::to_string(code) + ">";
        }
        ++count;
    }
    return shown;
}

std::string Counted(long long count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace checker
