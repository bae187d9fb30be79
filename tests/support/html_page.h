// An HTML page read back with libxml2's HTML parser, for tests of the pages the programs write:
// every complaint of the parser is kept, and nodes are found with XPath.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

namespace qv::test {

class HtmlPage {
public:
    explicit HtmlPage(const std::string& html) {
        xmlSetStructuredErrorFunc(&errors_, &HtmlPage::collect);  // the handler's type differs between libxml2 versions
        doc_ = htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                              HTML_PARSE_NONET);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        if (!doc_) errors_.push_back("the page did not parse");
    }
    ~HtmlPage() { xmlFreeDoc(doc_); }
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    const std::vector<std::string>& errors() const { return errors_; }

    // The text content (UTF-8) of every node the expression selects, in document order.
    std::vector<std::string> texts(const std::string& xpath) const {
        std::vector<std::string> out;
        forEach(xpath, [&](xmlNodePtr n) {
            xmlChar* content = xmlNodeGetContent(n);
            out.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
            xmlFree(content);
        });
        return out;
    }
    std::size_t count(const std::string& xpath) const { return texts(xpath).size(); }
    std::string text(const std::string& xpath) const {
        const auto all = texts(xpath);
        return all.empty() ? std::string() : all.front();
    }

private:
    template <typename F>
    void forEach(const std::string& xpath, F f) const {
        if (!doc_) return;
        std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctx(xmlXPathNewContext(doc_),
                                                                            xmlXPathFreeContext);
        std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> found(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()),
            xmlXPathFreeObject);
        if (!found || !found->nodesetval) return;
        for (int i = 0; i < found->nodesetval->nodeNr; ++i) f(found->nodesetval->nodeTab[i]);
    }
    template <typename E>
    static void collect(void* data, E* error) {
        static_cast<std::vector<std::string>*>(data)->push_back(error && error->message ? error->message : "?");
    }

    htmlDocPtr doc_ = nullptr;
    std::vector<std::string> errors_;
};

}  // namespace qv::test
