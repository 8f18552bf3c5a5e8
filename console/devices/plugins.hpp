#pragma once
// The devices that need large libraries (SDL for sound, cairo for PDF) are plug-ins, loaded the
// first time they are needed, so a run that never uses them never maps those libraries.
#include <string>

namespace console {

// The plug-in's handle, loaded once and never unloaded (what it makes lives until the program
// ends); nullptr when it is not there. Looked for beside the program in its build tree, in the
// library folder of the prefix it was installed to, and in this build's own output folder.
void* loadPlugin(const std::string& file);

// What the plug-in exports under that name, or nullptr.
void* pluginSymbol(const std::string& file, const char* symbol);

template <typename Function>
Function* pluginFunction(const std::string& file, const char* symbol) {
    return reinterpret_cast<Function*>(pluginSymbol(file, symbol));
}

}  // namespace console
