#pragma once
// Reads analytics events as the game writes them, one JSON object a line
// ({"event":..,"params":{..}} or {"progression":..,"level":..,"score":..}), from
//   - a file (analytics.jsonl, or any file of such lines),
//   - a directory: every *.jsonl below it, each with its rotated older part (*.jsonl.1) read
//     first; each device's files are one stream,
//   - the collector's SQLite database: its `events` table (install, seq, line), one stream per
//     install in the order of seq.
// Fields a reader does not know are left alone, so lines carrying more (an install id, a
// sequence number) read the same.
#include <string>
#include <vector>

namespace game {

// The events of one device, in the order it wrote them.
struct labStream {
    std::string source;  // the file, or "install <id>"
    std::vector<std::string> lines;
};

// False with the reason when the path cannot be read at all.
bool readLabEvents(const std::string& path, std::vector<labStream>& out, std::string& error);

}  // namespace game
