#include "console/devices/plugins.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace console {

namespace fs = std::filesystem;

namespace {

struct Loaded {
    void* handle = nullptr;
    std::string failure;
};

// Where the plug-in is looked for: beside the program (its build tree), in the library folder of
// the prefix it was installed to, and, for the tests and benchmarks of this build only (programs
// run from inside its build folder), in the build's own output folder.
std::vector<fs::path> candidatesFor(const std::string& file) {
    std::vector<fs::path> candidates;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return candidates;
    candidates.push_back(executable.parent_path() / file);
    candidates.push_back(executable.parent_path() / CONSOLE_PLUGIN_DIR_FROM_BIN / file);
    const std::string buildTree = CONSOLE_BUILD_TREE;
    if (executable.string().rfind(buildTree + "/", 0) == 0)
        candidates.push_back(fs::path(CONSOLE_BUILD_PLUGIN_DIR) / file);
    return candidates;
}

std::map<std::string, Loaded>& pluginsTried() {
    static std::map<std::string, Loaded> tried;
    return tried;
}

Loaded& loadedPlugin(const std::string& file) {
    std::map<std::string, Loaded>& tried = pluginsTried();
    if (const auto it = tried.find(file); it != tried.end()) return it->second;
    Loaded& plugin = tried[file];
    plugin.failure = file + " is not installed";
    for (const fs::path& candidate : candidatesFor(file)) {
        std::error_code error;
        if (!fs::exists(candidate, error)) continue;
        plugin.handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (plugin.handle != nullptr) break;
        // Found but not loadable, usually for a library it needs.
        const char* why = ::dlerror();
        plugin.failure = why != nullptr ? why : candidate.string() + " cannot be loaded";
    }
    return plugin;
}

}  // namespace

void* loadPlugin(const std::string& file) { return loadedPlugin(file).handle; }

bool pluginLoaded(const std::string& file) {
    const auto it = pluginsTried().find(file);
    return it != pluginsTried().end() && it->second.handle != nullptr;
}

const std::string& pluginFailure(const std::string& file) { return loadedPlugin(file).failure; }

void* pluginSymbol(const std::string& file, const char* symbol) {
    void* plugin = loadPlugin(file);
    return plugin == nullptr ? nullptr : ::dlsym(plugin, symbol);
}

}  // namespace console
