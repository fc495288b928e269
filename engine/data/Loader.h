#pragma once
#include <set>
// Parsing of single content files into their in-memory form (used by Content).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Content.h"

namespace engine {

struct Content::FileEntry {
    std::shared_ptr<Template> tpl;  // scenes and templates
    std::shared_ptr<void> asset;    // data assets
    const TypeInfo* type = nullptr;
    std::vector<std::string> errors;  // its own and those of every file it uses
    std::set<std::string> files;      // the loadable files (models) it and every file it uses name
    bool loading = false;             // being parsed: placing it now would contain itself
};

namespace loader {
// A scene ({"objects": [...]}) or a template (one root object) into entry.tpl.
void parseTemplate(Content& content, Content::FileEntry& entry, const std::string& file,
                   const Json& j);
// A data asset ({"type": ..., "fields": {...}}) into entry.asset.
void parseAsset(Content& content, Content::FileEntry& entry, const std::string& file,
                const Json& j);
// The material library.
void parseMaterials(const std::string& file, const Json& j, std::map<std::string, MaterialRef>& out,
                    std::vector<std::string>& errors);
// Adds a message unless it is already there.
void addError(std::vector<std::string>& errors, std::string message);
}  // namespace loader

}  // namespace engine
