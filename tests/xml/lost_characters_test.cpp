// Which characters a conversion to Windows-1252 wrote as "?", and where the input holds them.
#include "xml/lost_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp1252.h"

using qv::xml::Document;
using qv::xml::LostCharacterWatch;
using qv::xml::Node;

namespace {

const std::string kWang = "\xE7\x8E\x8B";  // 王
const std::string kLi = "\xE6\x9D\x8E";    // 李

// element name, attribute, character
using Found = std::vector<std::tuple<std::string, std::string, char32_t>>;
Found found(const LostCharacterWatch& watch) {
    Found out;
    for (const auto& l : watch.found()) out.emplace_back(l.element.name(), l.attribute, l.unit);
    return out;
}

class LostCharacters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(doc.loadFromMemory("<r><m n=\"A" + kWang + "\" c=\"" + kLi + "\">Chino " + kWang + kWang +
                                       "<sub>" + kLi + "</sub></m><m n=\"\xC3\xB1\"/></r>")
                        .ok);
        m = doc.selectNodes("/r/m");
    }
    Document doc;
    std::vector<Node> m;
};

// Read and converted at once, read first and converted later, each once however often it is
// lost, and only while watched.
TEST_F(LostCharacters, EachIsPutDownToTheTextThatHoldsIt) {
    {
        LostCharacterWatch watch;
        EXPECT_EQ(m[0].text(), "Chino ???");  // its own text and that of the element inside it
        EXPECT_EQ(m[0].attribute("n"), "A?");
        EXPECT_EQ(m[0].attribute("n"), "A?");
        // Both read, then both converted: each character goes to the attribute holding it.
        const auto c = m[0].attributeUtf8("c");
        const auto n = m[1].attributeUtf8("n");
        const auto a = m[0].attributeUtf8("n");
        EXPECT_EQ(qv::utf8ToCp1252(*c), "?");
        EXPECT_EQ(qv::utf8ToCp1252(*n), "\xF1");  // ñ is in the code page
        EXPECT_EQ(m[0].firstChild("sub").text(), "?");
        EXPECT_EQ(found(watch), (Found{{"m", "", U'\u738B'},
                                       {"m", "", U'\u674E'},
                                       {"m", "n", U'\u738B'},
                                       {"m", "c", U'\u674E'},
                                       {"sub", "", U'\u674E'}}));
    }
    LostCharacterWatch later;
    (void)qv::utf8ToCp1252(kWang);  // nothing read yet: no place in the input to name
    EXPECT_TRUE(later.found().empty());
}

// An element passed over writes none of its texts, nor those of the elements inside it.
TEST_F(LostCharacters, AnElementForgottenTakesWhatIsInsideIt) {
    LostCharacterWatch watch;
    (void)m[0].firstChild("sub").text();
    (void)m[0].attribute("n");
    (void)qv::utf8ToCp1252(*m[1].attributeUtf8("n") + kLi);  // put down to the second m, which lacks it
    watch.forget(m[0]);
    EXPECT_EQ(found(watch), (Found{{"m", "", U'\u674E'}}));
    EXPECT_TRUE(watch.found()[0].element == m[1]);
}

}  // namespace
