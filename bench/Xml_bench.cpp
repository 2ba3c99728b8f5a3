// Reading and writing a configuration-shaped document of a few MB, beside
// libxml2's tree parse of the same bytes.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Devices with properties, communications and users, as configurations hold.
const std::string& ConfigurationDocument() {
    // Built once, on the first call, and shared by all three benchmarks, which fetch it before
    // their timed loops.
    static const std::string document = [] {
        std::string out;
        NLX_XmlWriter w;
        w.SetOptions(NLX_XML_WRITER_NO_NAMESPACES);
        w.Open(&out, NLX_XML_FORM_INTERNAL_10, L"");
        NLX_XmlElement e;
        auto open = [&](const wchar_t* name) {
            e.Set(name, L"");
            w.WriteStartElement(e);
        };
        auto value = [&](const wchar_t* name, const std::wstring& text) {
            e.Set(name, text);
            w.WriteElement(e);
        };
        open(L"kvxconfiguration");
        // The size is checked between devices, so the document ends with a complete device,
        // slightly past 4 MiB. This relies on the writer appending to the string as it goes, not
        // only at Close.
        for (int d = 0; out.size() < 4 * 1024 * 1024; ++d) {
            open(L"device");
            value(L"model", L"Quillarbor PTZ " + std::to_wstring(d));
            // The remainder keeps this part within 0 to 249: device 251 gets 1 again.
            value(L"publicaddress", L"10.0." + std::to_wstring(d % 250) + L".17");
            open(L"communications");
            for (int p = 0; p < 20; ++p) value(L"port", std::to_wstring(4000 + p));
            // The ampersand, quotes and angle brackets make the writer escape and the readers
            // unescape.
            value(L"snmprocommunity", L"public & \"read\" <only>");
            w.WriteEndElement();
            open(L"users");
            for (int u = 0; u < 4; ++u) {
                // Spelled out because the open helper has no place for an attribute, which must be
                // set between Set and WriteStartElement.
                e.Set(L"user", L"");
                e.SetAttribute(L"accesslevel", L"operator");
                w.WriteStartElement(e);
                // The accented letter brings non-ASCII text into the conversion between wide
                // strings and bytes.
                value(L"username", L"user\u00E9" + std::to_wstring(u));
                value(L"password", L"0123456789abcdef0123456789abcdef");
                w.WriteEndElement();
            }
            w.WriteEndElement();
            w.WriteEndElement();
        }
        w.WriteEndElement();
        w.Close();
        return out;
    }();
    return document;
}

void BM_XmlRead(benchmark::State& state) {
    const std::string& data = ConfigurationDocument();
    for (auto _ : state) {
        // A fresh reader each time, as one reader is used up by a pass. Any nonzero result ends
        // the loop, an error as well as the end of the document.
        NLX_XmlReader reader;
        reader.Open(data, NLX_XML_FORM_NONE);
        NLX_XmlElement element;
        size_t nodes = 0;
        while (reader.ReadNode(element) == 0) ++nodes;
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_XmlRead)->Unit(benchmark::kMillisecond);

void BM_Libxml2TreeParse(benchmark::State& state) {
    const std::string& data = ConfigurationDocument();
    for (auto _ : state) {
        // The name only labels the document and no such file is opened; XML_PARSE_NONET forbids
        // network access. Building the tree and freeing it are both timed.
        xmlDocPtr doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), "bench.xml",
                                      nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Libxml2TreeParse)->Unit(benchmark::kMillisecond);

void BM_XmlWrite(benchmark::State& state) {
    // write back what the reader gives, node by node
    const std::string& data = ConfigurationDocument();
    // Elements are copied out before timing starts, so the loop below measures writing alone.
    std::vector<NLX_XmlElement> nodes;
    NLX_XmlReader reader;
    reader.Open(data, NLX_XML_FORM_NONE);
    NLX_XmlElement element;
    while (reader.ReadNode(element) == 0) nodes.push_back(element);
    for (auto _ : state) {
        std::string out;
        // Reserving the source's size keeps most regrowth of the string out of the figure.
        out.reserve(data.size());
        NLX_XmlWriter w;
        w.SetOptions(NLX_XML_WRITER_NO_NAMESPACES);
        w.Open(&out, NLX_XML_FORM_BARE, L"");
        for (const NLX_XmlElement& node : nodes) {
            // Every other node is written as a start, leaves such as port included, so the reader
            // must supply a matching end node for each.
            if (node.Kind() == NLX_XML_NODE_END) {
                w.WriteEndElement();
            } else {
                w.WriteStartElement(node);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the source document's bytes, not those written, so the rate compares directly with
    // the reading benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond);

}  // namespace
