#include "archive/MemberPath.h"

bool splitMemberPath(const CBString& name, std::vector<CBString>& components, CBString& reason)
{
    components.clear();
    if (name.empty()) {
        reason = "empty name";
        return false;
    }
    if (name[0] == '\\' || name[0] == '/') {
        reason = "absolute name";
        return false;
    }
    CBString part;
    for (size_t i = 0; i <= name.size(); ++i) {
        char c = i < name.size() ? name[i] : '\\';
        if (c != '\\' && c != '/') {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                reason = "control character in name";
                return false;
            }
            if (c == ':') {
                reason = "\":\" in name";
                return false;
            }
            part += c;
            continue;
        }
        if (part.empty() || part == "." || part == "..") {
            reason = part.empty() ? "empty path component" : "\"" + part + "\" path component";
            return false;
        }
        components.push_back(part);
        part.clear();
    }
    return true;
}
