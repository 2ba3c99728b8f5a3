// Reading and writing a PTZ-shaped document of a few hundred KB through the
// ONVIF types (a node with many coordinate spaces), beside libxml2's tree
// parse of the same bytes.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "onvif-types/OnvifPtz.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

class NodeToken : public NLX_Token {
  public:
    const NLX_TokenEntry* GetNameTable() const override {
        static const NLX_TokenEntry kRows[] = {{L"PTZNode", 0, NLX_NAMESPACE_ONVIF_SCHEMA},
                                               {nullptr, -1, nullptr}};
        return kRows;
    }
};

std::unique_ptr<NLX_OnvifPTZNode> LargeNode() {
    auto node = std::make_unique<NLX_OnvifPTZNode>();
    node->token = L"PTZNODE_1";
    node->Name = L"Dome PTZ";
    NLX_NewPointee(node->SupportedPTZSpaces);
    for (int i = 0; i < 800; ++i) {
        auto space = std::make_unique<NLX_OnvifSpace2DDescription>();
        space->URI = L"http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace" +
                     std::to_wstring(i);
        NLX_NewPointee(space->XRange);
        space->XRange->Min = -1;
        space->XRange->Max = 1;
        NLX_NewPointee(space->YRange);
        space->YRange->Min = -0.5f;
        space->YRange->Max = 0.5f;
        node->SupportedPTZSpaces->AbsolutePanTiltPositionSpace.push_back(std::move(space));
        auto zoom = std::make_unique<NLX_OnvifSpace1DDescription>();
        zoom->URI = L"http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace";
        NLX_NewPointee(zoom->XRange);
        zoom->XRange->Max = 1;
        node->SupportedPTZSpaces->AbsoluteZoomPositionSpace.push_back(std::move(zoom));
    }
    node->AuxiliaryCommands = {L"tt:Wiper|On", L"tt:Wiper|Off"};
    return node;
}

std::string WriteNode(NLX_OnvifPTZNode& node, size_t reserve) {
    std::string out;
    out.reserve(reserve);
    NLX_XmlWriter writer;
    writer.Open(&out, NLX_XML_FORM_STANDARD, L"");
    NodeToken token;
    token.SetWriter(&writer);
    token.SetElement(0);
    node.Write(writer, token);
    writer.Close();
    return out;
}

const std::string& NodeDocument() {
    static const std::string document = [] {
        std::unique_ptr<NLX_OnvifPTZNode> node = LargeNode();
        return WriteNode(*node, 0);
    }();
    return document;
}

void BM_OnvifTypesRead(benchmark::State& state) {
    const std::string& data = NodeDocument();
    for (auto _ : state) {
        NLX_XmlReader reader;
        reader.Open(data, NLX_XML_FORM_STANDARD);
        NodeToken token;
        token.ReadNext(reader);
        NLX_OnvifPTZNode node;
        NLX_Status status = node.Read(reader, token);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_OnvifTypesRead)->Unit(benchmark::kMillisecond);

void BM_OnvifLibxml2TreeParse(benchmark::State& state) {
    const std::string& data = NodeDocument();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), "node.xml",
                                      nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_OnvifLibxml2TreeParse)->Unit(benchmark::kMillisecond);

void BM_OnvifTypesWrite(benchmark::State& state) {
    std::unique_ptr<NLX_OnvifPTZNode> node = LargeNode();
    const size_t size = NodeDocument().size();
    for (auto _ : state) {
        std::string out = WriteNode(*node, size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_OnvifTypesWrite)->Unit(benchmark::kMillisecond);

}  // namespace
