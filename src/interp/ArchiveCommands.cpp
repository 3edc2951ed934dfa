// Choosing where game files come from: SAR and QPK archives, and the NBZ
// extension plug-in.

#include "archive/ArchiveCommands.h"
#include "interp/ScriptParser.h"

// The archive name is the command's one string argument; it is opened with the current reader, the
// search paths and the store's key table.
int ScriptParser::arcCommand(const CBString&)
{
    openSarArchive(script_h.cBR, &archive_path, script_h.keyTable(), script_h.readStrValue());
    return RESULT_CONTINUE;
}

int ScriptParser::qpkCommand(const CBString& word)
{
    // qpk, qp2 and qp3 share this handler: the word chooses the archive kind, and any other word
    // keeps ARCHIVE_QPK.
    int kind = BaseReader::ARCHIVE_QPK;
    if (word == "qp2") kind = BaseReader::ARCHIVE_QP2;
    else if (word == "qp3") kind = BaseReader::ARCHIVE_QP3;
    openQpkArchives(script_h.cBR, &archive_path, script_h.keyTable(), kind, interp.qpk_dir);
    return RESULT_CONTINUE;
}

int ScriptParser::qpkdirCommand(const CBString&)
{
    // Stored with a trailing backslash for qpk to pass on, so "data" becomes "data\".
    interp.qpk_dir = script_h.readStrValue() + "\\";
    return RESULT_CONTINUE;
}

int ScriptParser::soundpressplginCommand(const CBString&)
{
    CBString argument = script_h.readStrValue();
    // The argument is read even without a reader, so the statement is consumed either way.
    if (script_h.cBR) registerSoundPressPlugin(*script_h.cBR, argument);
    return RESULT_CONTINUE;
}
