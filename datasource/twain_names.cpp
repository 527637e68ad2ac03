/*
 * Turns DAT, message and return-code numbers into the names of their constants, and gives a hex
 * form for any number no table lists. One Lookup template scans the three constant tables in
 * order. Each public function only picks the table, so adding a name means adding an entry to the
 * right table.
 */
#include "datasource/twain_names.h"

#include <cstdio>

namespace twain {
namespace {

// name points at a string literal, so entries stay valid for the whole program.
struct Named {
    TW_UINT16 value;
    const char* name;
};

// N is deduced from the array, so the range-for covers exactly the table's entries, and the first
// matching value wins. An unlisted value such as 0x4003 comes back as "0x4003": a 16-bit value
// printed with %04X needs at most 6 characters plus the terminator, well inside the 16-byte
// buffer.
template <std::size_t N>
std::string Lookup(const Named (&table)[N], TW_UINT16 value) {
    for (const Named& entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

constexpr Named kDats[] = {
    {DAT_NULL, "DAT_NULL"},
    {DAT_CAPABILITY, "DAT_CAPABILITY"},
    {DAT_EVENT, "DAT_EVENT"},
    {DAT_IDENTITY, "DAT_IDENTITY"},
    {DAT_PARENT, "DAT_PARENT"},
    {DAT_PENDINGXFERS, "DAT_PENDINGXFERS"},
    {DAT_SETUPMEMXFER, "DAT_SETUPMEMXFER"},
    {DAT_SETUPFILEXFER, "DAT_SETUPFILEXFER"},
    {DAT_STATUS, "DAT_STATUS"},
    {DAT_USERINTERFACE, "DAT_USERINTERFACE"},
    {DAT_XFERGROUP, "DAT_XFERGROUP"},
    {DAT_IMAGEINFO, "DAT_IMAGEINFO"},
    {DAT_IMAGELAYOUT, "DAT_IMAGELAYOUT"},
    {DAT_IMAGEMEMXFER, "DAT_IMAGEMEMXFER"},
    {DAT_IMAGENATIVEXFER, "DAT_IMAGENATIVEXFER"},
    {DAT_IMAGEFILEXFER, "DAT_IMAGEFILEXFER"},
};

// Includes the picker's private messages, so its notifications print by name too.
constexpr Named kMsgs[] = {
    {MSG_NULL, "MSG_NULL"},
    {MSG_GET, "MSG_GET"},
    {MSG_GETCURRENT, "MSG_GETCURRENT"},
    {MSG_GETDEFAULT, "MSG_GETDEFAULT"},
    {MSG_GETFIRST, "MSG_GETFIRST"},
    {MSG_GETNEXT, "MSG_GETNEXT"},
    {MSG_SET, "MSG_SET"},
    {MSG_RESET, "MSG_RESET"},
    {MSG_QUERYSUPPORT, "MSG_QUERYSUPPORT"},
    {MSG_XFERREADY, "MSG_XFERREADY"},
    {MSG_CLOSEDSREQ, "MSG_CLOSEDSREQ"},
    {MSG_CLOSEDSOK, "MSG_CLOSEDSOK"},
    {MSG_OPENDSM, "MSG_OPENDSM"},
    {MSG_CLOSEDSM, "MSG_CLOSEDSM"},
    {MSG_OPENDS, "MSG_OPENDS"},
    {MSG_CLOSEDS, "MSG_CLOSEDS"},
    {MSG_DISABLEDS, "MSG_DISABLEDS"},
    {MSG_ENABLEDS, "MSG_ENABLEDS"},
    {MSG_ENABLEDSUIONLY, "MSG_ENABLEDSUIONLY"},
    {MSG_PROCESSEVENT, "MSG_PROCESSEVENT"},
    {MSG_ENDXFER, "MSG_ENDXFER"},
    {MSG_PICKER_READY, "MSG_PICKER_READY"},
    {MSG_PICKER_CLOSE, "MSG_PICKER_CLOSE"},
};

// Only TWRC_ values are listed; condition codes have no table here.
constexpr Named kReturnCodes[] = {
    {TWRC_SUCCESS, "TWRC_SUCCESS"},         {TWRC_FAILURE, "TWRC_FAILURE"},
    {TWRC_CHECKSTATUS, "TWRC_CHECKSTATUS"}, {TWRC_CANCEL, "TWRC_CANCEL"},
    {TWRC_DSEVENT, "TWRC_DSEVENT"},         {TWRC_NOTDSEVENT, "TWRC_NOTDSEVENT"},
    {TWRC_XFERDONE, "TWRC_XFERDONE"},       {TWRC_ENDOFLIST, "TWRC_ENDOFLIST"},
};

}  // namespace

// Each result is a new std::string copied from the table or built from the hex fallback.
std::string DatName(TW_UINT16 dat) {
    return Lookup(kDats, dat);
}

std::string MsgName(TW_UINT16 msg) {
    return Lookup(kMsgs, msg);
}

std::string ReturnCodeName(TW_UINT16 rc) {
    return Lookup(kReturnCodes, rc);
}

}  // namespace twain
