#pragma once
// A level file written out field by field, and a small level that is right in
// every respect. Plain text only: the checker's tests and ./bench share it.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace checkertest {

// A level file's fields, written out with the line end chosen.
struct LevelText {
    std::vector<std::string> rows;
    std::string name = "Test";
    std::string heroStart = "2,2";
    std::string enemyStart = "20,37";
    std::string stars = "1";
    std::string lineEnd = "\r\n";
    std::string after;        // anything written behind the last field
    std::size_t lines = 100;  // how many of the lines to write: fewer cut the file short

    std::string Bytes() const {
        std::vector<std::string> all = rows;
        for (const std::string* field : {&name, &heroStart, &enemyStart, &stars}) all.push_back(*field);
        std::string bytes;
        for (std::size_t i = 0; i < all.size() && i < lines; ++i) bytes += all[i] + lineEnd;
        return bytes + after;
    }
    void Put(int row, int column, const std::string& text) {
        std::string& line = rows[static_cast<std::size_t>(row - 1)];
        const auto at = static_cast<std::size_t>(column - 1);
        line.resize(std::max(line.size(), at + text.size()));
        std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

// Walls all round; the hero at row 2, column 2, a star at column 6 and the
// exit at column 8 of the same row; the enemy boxed in at row 20, column 37.
// Its one route: six presses of D.
inline LevelText PlainLevel() {
    LevelText level;
    level.rows.assign(22, "#" + std::string(38, ' ') + "#");
    level.rows.front() = std::string(40, '#');
    level.rows.back() = std::string(40, '#');
    level.Put(2, 2, "@");
    level.Put(2, 6, "*");
    level.Put(2, 8, "L");
    for (int row = 18; row <= 21; ++row) level.Put(row, 34, "######");
    level.Put(20, 37, "&");
    return level;
}

}  // namespace checkertest
