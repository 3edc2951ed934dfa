/*
 * Parses the tavrel-arc command line into ArcOptions and hands it to the command named by the
 * first argument. Options may stand anywhere after the command, mixed with the archive and file
 * arguments, and a repeated option keeps its last value. Format and compression names are checked
 * for every command before dispatch, and then each command's argument count is checked. Every
 * usage problem ends with exit status 2 and the usage text on standard error.
 */
#include "ArcCommands.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const USAGE =
    "usage: tavrel-arc list [--format F] [--key FILE] ARCHIVE\n"
    "       tavrel-arc extract [--format F] [--key FILE] ARCHIVE [DIR]\n"
    "       tavrel-arc create --format F [--compress none|lzss|nbz] [--key FILE] ARCHIVE FILES...\n"
    "\n"
    "  F is sar, qpk, qp2 or qp3 (qp2/qp3: QPK with one or two leading bytes).\n"
    "  list and extract tell sar from qpk by the extension when --format is absent.\n"
    "  --key FILE: a 256-byte key table the archive is scrambled with.\n"
    "  extract writes decoded members under DIR (default \".\") with UTF-8 names; SPB pictures\n"
    "  come out as BMP. It never replaces a file that exists or writes through a symbolic link.\n"
    "  create stores FILES (folders are walked) under their relative names, as code-page-932\n"
    "  text of at most 1024 bytes; SAR stores members uncompressed, QPK compresses them as\n"
    "  --compress says (.spb files stay as they are).\n";

// detail is appended straight after message, so callers end message with a space when they pass
// one.
int usageError(const char* message, const char* detail = "")
{
    std::fprintf(stderr, "tavrel-arc: %s%s\n\n%s", message, detail, USAGE);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usageError("no command given");
    std::string command = argv[1];
    // Help is recognised only as the first argument; after a command, "--help" is an unknown
    // option.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(USAGE, stdout);
        return 0;
    }

    ArcOptions options;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Consumes the following argument as the option's value. It returns false when the option
        // is last, so "--key" at the end is a usage error rather than a read past argv.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        if (arg == "--format") {
            if (!value(options.format)) return usageError("--format needs a value");
        } else if (arg == "--compress") {
            if (!value(options.compression)) return usageError("--compress needs a value");
        } else if (arg == "--key") {
            if (!value(options.key_file)) return usageError("--key needs a file");
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
            return usageError("unknown option ", arg.c_str());
        } else {
            // "--" ends option parsing: every later argument is kept as given, even one that
            // starts with a dash.
            if (arg == "--") {
                for (++i; i < argc; ++i) options.arguments.push_back(argv[i]);
                break;
            }
            options.arguments.push_back(arg);
        }
    }

    if (!options.format.empty() && options.format != "sar" && options.format != "qpk" && options.format != "qp2" &&
        options.format != "qp3")
        return usageError("unknown format ", options.format.c_str());
    // compression defaults to "none", so this check passes when --compress is absent.
    if (options.compression != "none" && options.compression != "lzss" && options.compression != "nbz")
        return usageError("unknown compression ", options.compression.c_str());

    if (command == "list") {
        if (options.arguments.size() != 1) return usageError("list takes one archive");
        return listArchive(options);
    }
    if (command == "extract") {
        if (options.arguments.empty() || options.arguments.size() > 2)
            return usageError("extract takes an archive and an optional folder");
        return extractArchive(options);
    }
    if (command == "create") {
        // list and extract may leave format empty, but create insists on an explicit one.
        if (options.format.empty()) return usageError("create needs --format");
        if (options.arguments.size() < 2) return usageError("create takes an archive and at least one file");
        return createArchive(options);
    }
    return usageError("unknown command ", command.c_str());
}
