// The remote configuration reader: both documents read from one input, as the
// common document and as the menu-advert document, in both orientations.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/Xml.h"
#include "services/ConfigReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rl::XmlDocument doc = rl::XmlDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    services::CommonSettings common;
    (void)services::readCommonConfig(doc.root("GameData"), common);
    for (bool landscape : {true, false}) {
        services::MenuAdSettings ads;
        (void)services::readMenuAdConfig(doc.root("games"), "com.ridgeline.sniper", landscape, ads);
    }
    return 0;
}
