// Attributes read together without copies: each is what reading it alone gives, whether the
// document holds it in one piece or in several (an entity of the document type inside it).
// Children found together likewise: each is the one firstChild finds alone.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "xml/document.h"

using qv::xml::Document;
using qv::xml::Node;

namespace {

TEST(AttributesInPlace, EachAsReadAlone) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<!DOCTYPE r [<!ENTITY e \"x\">]>\n"
                                   "<r a=\"1&e;2\" b=\"uno &amp; dos\" c=\"\" p:d=\"4\" f=\"M\xC3\xBAsica\" "
                                   "xmlns:p=\"urn:p\"/>")
                    .ok);
    const Node r = doc.documentElement();
    const std::array<std::string_view, 8> names = {"b", "a", "c", "p:d", "z", "a", "d", "f"};
    std::array<std::string, 8> spill;
    const auto values = r.attributesUtf8InPlace(names, spill);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::optional<std::string> alone = r.attributeUtf8(names[i]);
        ASSERT_EQ(values[i].has_value(), alone.has_value());
        if (alone) {
            EXPECT_EQ(*values[i], *alone);
        }
    }
    EXPECT_EQ(values[1], "1x2");  // in three pieces, put together
    EXPECT_EQ(values[5], "1x2");  // asked twice
    EXPECT_EQ(values[2], "");     // empty, not absent
    EXPECT_FALSE(values[4].has_value());
    EXPECT_FALSE(values[6].has_value());  // "d" is only there with its prefix
    EXPECT_EQ(values[7], "M\xC3\xBAsica");

    std::array<std::string, 8> none;
    for (const auto& value : Node().attributesUtf8InPlace(names, none)) EXPECT_FALSE(value.has_value());
}

TEST(FirstChildren, EachAsFoundAlone) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<r xmlns:p=\"urn:p\">texto<!-- b --><a>1</a><b/><?b x?><a>2</a>"
                                   "<p:d>4</p:d><c><b>dentro</b></c></r>")
                    .ok);
    const Node r = doc.documentElement();
    const std::array<std::string_view, 7> names = {"b", "a", "z", "a", "p:d", "d", "c"};
    const std::array<Node, 7> found = r.firstChildren(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(found[i] == r.firstChild(names[i]));
    }
    EXPECT_EQ(found[1].text(), "1");  // the first of two
    EXPECT_TRUE(found[3] == found[1]);  // asked twice
    EXPECT_TRUE(found[0]);             // the element, not the comment or the instruction
    EXPECT_EQ(found[0].name(), "b");
    EXPECT_FALSE(found[2]);
    EXPECT_EQ(found[4].text(), "4");
    EXPECT_FALSE(found[5]);  // "d" is only there with its prefix

    for (const Node& n : Node().firstChildren(names)) EXPECT_FALSE(n);
}

}  // namespace
