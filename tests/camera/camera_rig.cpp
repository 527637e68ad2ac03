/*
 * Turns logged USB calls and picture listings into short strings that the camera tests compare
 * against literals.
 */
#include "tests/camera/camera_rig.h"

#include <cstdio>

#include "dib/little_endian.h"

namespace vx::test {
std::vector<std::string> Describe(const std::vector<vc::UsbCall>& calls) {
    std::vector<std::string> out;
    for (const vc::UsbCall& c : calls) {
        using K = vc::UsbCall::Kind;
        std::string s;
        switch (c.kind) {
            case K::Lock:
                s = "Lock";
                break;
            case K::Unlock:
                s = "Unlock";
                break;
            case K::Subscribe:
                s = "Subscribe";
                break;
            case K::UnSubscribe:
                s = "UnSubscribe";
                break;
            case K::Reset:
                s = "Reset";
                break;
            case K::GetStatus:
                s = "GetStatus";
                break;
            case K::Escape: {
                char code[16];
                std::snprintf(code, sizeof code, "%x", c.code);
                s = std::string("Escape ") + code;
                // Only a 24-byte input is decoded. The little-endian words at bytes 4 and 8 print
                // after '@' and '+', and the eight name bytes at 12 print unless the first is
                // zero. A delete of 'SBCD0001' with both words zero gives 'Escape 1010 @0+0
                // SBCD0001'; bytes from 20 on are never shown.
                if (c.input.size() == 24) {
                    s += " @" + std::to_string(ReadLe32(c.input.data() + 4)) + "+" +
                         std::to_string(ReadLe32(c.input.data() + 8));
                    const char* name = reinterpret_cast<const char*>(c.input.data() + 12);
                    if (name[0] != '\0')
                        s += " " + std::string(name, 8);
                }
                break;
            }
        }
        // A failed call keeps its name with ' failed' added, as in 'Lock failed'.
        if (!c.succeeded)
            s += " failed";
        out.push_back(s);
    }
    return out;
}

std::string Names(const PictureList& list) {
    std::string s;
    for (const PictureNode& n : list) {
        if (!s.empty())
            s += " ";
        // Each node prints exactly eight characters per name, as in 'SBCD0001/TBCD0001:7000'.
        s += std::string(n.pictureName.data(), 8) + "/" + std::string(n.thumbnailName.data(), 8) +
             ":" + std::to_string(n.pictureSize);
    }
    return s;
}

}  // namespace vx::test
