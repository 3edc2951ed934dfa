#pragma once

#include "common/StringUtil.h"

#include <vector>

class TavrelLabel;

// The usage text of "--help", exactly as players and scripts see it.
CBString usageText();
// The banner of "--version".
CBString versionText();

// Prints the usage to standard output and ends the program with status 0.
[[noreturn]] void optionHelp();

// Applies options to the engine. args[0] is the program name (or empty for
// the options of "tvl.cfg") and is skipped. Bare arguments name the root
// folder and/or the script.
void parseOptions(const std::vector<CBString>& args, TavrelLabel& engine, CBString& script_name);

// Whether the options ask for a run that needs no window: "--headless",
// or "--help" and "--version", which end before one would open. Looks
// only; nothing is applied or printed. Arguments as for parseOptions.
bool runsWithoutWindow(const std::vector<CBString>& args);

// The options of a configuration file, one per line: "key=value" becomes
// "--key" and "value", "word" becomes "--word"; empty lines and lines
// starting with "#" are skipped. Announces the file on standard output
// when it opens. The first element is an empty program name.
std::vector<CBString> readConfigFile(const CBString& file_name);
