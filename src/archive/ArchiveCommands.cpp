/*
 * Applies the definition-section archive commands to the current reader. They can switch a
 * directory reader to a SarReader, replace any reader with a QpkReader, or register an NBZ
 * extension. Failures are reported on stderr.
 */
#include "archive/ArchiveCommands.h"

#include "archive/QpkReader.h"
#include "archive/SarReader.h"

int openSarArchive(std::unique_ptr<BaseReader>& current, DirPaths* paths, const unsigned char* key_table,
                   const CBString& argument)
{
    CBString name = argument;
    // The search starts at position 1, so a "|" as the first character stays in the name;
    // "a.sar|x" becomes "a.sar".
    size_t bar = name.find('|', 1);
    if (bar != CBString::npos) name.erase(bar);

    // An empty pointer counts as a directory reader, so it also gets a new SarReader.
    CBString kind = current ? current->getArchiveName() : CBString("direct");
    // A QPK reader keeps its archives and the command reports success.
    if (kind == "qpk") return 0;
    if (kind == "direct") current = std::make_unique<SarReader>(paths, key_table);
    if (current->open(name, BaseReader::ARCHIVE_SAR) != 0) {
        std::fprintf(stderr, " *** failed to open archive %s, ignored.  ***\n", name.c_str());
        return -1;
    }
    return 0;
}

int openQpkArchives(std::unique_ptr<BaseReader>& current, DirPaths* paths, const unsigned char* key_table,
                    int archive_type, const CBString& qpk_dir)
{
    current.reset();  // its archive files close before the new reader opens them
    current = std::make_unique<QpkReader>(paths, key_table);
    if (current->open(qpk_dir, archive_type) != 0) {
        std::fprintf(stderr, " *** failed to open Qpk archive, ignored.  ***\n");
        return -1;
    }
    return 0;
}

bool registerSoundPressPlugin(BaseReader& reader, const CBString& argument)
{
    size_t bar = argument.find('|');
    CBString plugin = toLowerAscii(argument.substr(0, bar));
    if (plugin != "nbzplgin.dll") {
        std::fprintf(stderr, " *** plugin %s is not available, ignored. ***\n", plugin.c_str());
        return false;
    }
    // With no "|", a matching plugin name alone registers nothing and returns false.
    if (bar == CBString::npos) return false;
    reader.registerCompressionType(argument.substr(bar + 1), BaseReader::COMPRESSION_NBZ);
    return true;
}
