/*
 * Checks how a SOAP 1.2 document is written and read around a replaceable body object and header
 * extensions registered by namespace. Text built by the tests or by the writer goes through
 * ReadDocument, which passes header entries to the extension of their namespace and the content of
 * Body to the body object; the tests then look at the status and at what those objects hold. The
 * document owns both, so tests keep raw pointers to look at them. A body object has to be set
 * before a document is read, and the table tests take a fresh document for each case so that
 * nothing carries over. The last part covers faults: their subcode chain, reasons, limits and
 * refused elements.
 */
#include "soap/SoapDocument.h"

#include <gtest/gtest.h>

#include "soap/SoapTestUtil.h"
#include "soap/WsDiscovery.h"
#include "soap/WsSecurity.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Envelope;
using nlx_test::ReadDocument;
using nlx_test::WriteDocument;

// Uses the prefix d without declaring it, so it has to stand inside an envelope that binds d to
// the discovery namespace.
const std::string kProbe = "<d:Probe><d:Types>d:Device</d:Types></d:Probe>";

// Records the names of the entries it is given and consumes each whole.
class RecordingExtension : public NLX_SoapHeaderExtension {
  public:
    // The counter is optional and not owned. It has to outlive the extension, whose destructor
    // writes to it.
    explicit RecordingExtension(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~RecordingExtension() override {
        if (m_destroyed)
            ++*m_destroyed;
    }
    // Lends the discovery header's names, which is why a lookup for AppSequence finds this
    // extension.
    const NLX_TokenEntry* GetNameTable() const override {
        return NLX_TokenWsDiscoveryHeader::Table();
    }
    NLX_Status Read(NLX_XmlReader& reader, NLX_SoapEnvelope&) override {
        NLX_TokenWsDiscoveryHeader token;
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return status;
        // Takes the name from the element and not from the token's id, so entries that the table
        // does not know are recorded too. SkipElement then consumes the entry with all it
        // contains, so nested elements do not show up as entries.
        names.push_back(std::wstring(NLX_XmlElement::LocalName(token.Element().Name())));
        return token.SkipElement(reader);
    }
    NLX_Status Write(NLX_XmlWriter&) override { return 0; }

    std::vector<std::wstring> names;

  private:
    int* m_destroyed;
};

class SoapDocumentTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        // Without a body object, reading and writing both end with NLX_STATUS_INVALID_CALL.
        document.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyWsDiscovery>());
    }
    NLX_SoapBodyWsDiscovery& Body() {
        // The cast holds while the body from SetUp is in place; after document.Clear() Body() is
        // null and this must not be called.
        return *static_cast<NLX_SoapBodyWsDiscovery*>(document.GetEnvelope().Body());
    }
    NLX_SoapDocument document;
};

TEST_F(SoapDocumentTest, HeaderIsWrittenOnlyWithExtensions) {
    Body().probe = std::make_unique<NLX_WsDiscProbeType>();
    Body().selected = NLX_WSDISC_PROBE;
    std::string xml;
    ASSERT_EQ(WriteDocument(document, xml), 0);
    EXPECT_EQ(xml.find("Header"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\">"),
              std::string::npos)
        << xml;

    // This extension has nothing to write here. Its registration alone brings out an empty Header,
    // and its namespace is not declared.
    ASSERT_EQ(document.GetEnvelope().RegisterHeaderExtension(
                  NLX_NAMESPACE_WSSE, std::make_unique<NLX_SoapHeaderExtensionOasisSecurity>()),
              0);
    xml.clear();
    ASSERT_EQ(WriteDocument(document, xml), 0);
    EXPECT_NE(xml.find("<Header></Header><Body>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("wss"), std::string::npos) << xml;
}

TEST_F(SoapDocumentTest, MustUnderstandOnlyForExactOneOrTrue) {
    struct Case {
        const char* value;
        NLX_Status status;
    } cases[] = {{"true", NLX_STATUS_FILE_INVALID_FORMAT},
                 {"1", NLX_STATUS_FILE_INVALID_FORMAT},
                 {"false", 0},
                 {"0", 0},
                 {"TRUE", 0}};
    for (const Case& c : cases) {
        NLX_SoapDocument doc;
        doc.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyWsDiscovery>());
        // No extension is registered for urn:x, so mustUnderstand decides between refusing and
        // skipping. The entry contains an element of its own name: a skip that stopped at the
        // first end tag would lose its place and not reach the probe.
        std::string header = std::string("<s:Header><x:Odd xmlns:x=\"urn:x\" s:mustUnderstand=\"") +
                             c.value + "\"><x:Odd>nested</x:Odd></x:Odd></s:Header>";
        // the refusal is returned without a trace entry
        EXPECT_EQ(ReadDocument(doc, Envelope(header, kProbe)), c.status) << c.value;
        // The header comes before the body, so a refused document leaves the body object
        // untouched, with nothing selected.
        auto* body = static_cast<NLX_SoapBodyWsDiscovery*>(doc.GetEnvelope().Body());
        EXPECT_EQ(body->selected, c.status == 0 ? NLX_WSDISC_PROBE : NLX_WSDISC_NONE) << c.value;
    }
}

TEST_F(SoapDocumentTest, EntriesOfARegisteredNamespaceGoToItsExtension) {
    auto recording = std::make_unique<RecordingExtension>();
    // Kept because the envelope takes ownership with the move below.
    RecordingExtension* seen = recording.get();
    ASSERT_EQ(
        document.GetEnvelope().RegisterHeaderExtension(NLX_NAMESPACE_WSD, std::move(recording)), 0);
    // body first, two Header elements, an empty one, entries of any local name
    std::string xml =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">"
        "<s:Body>" +
        kProbe +
        "</s:Body><s:Header><d:Whatever/><d:AppSequence InstanceId=\"1\">"
        "<d:AppSequence/></d:AppSequence></s:Header><s:Header/><s:Header><d:Other>t</d:Other>"
        "</s:Header></s:Envelope>";
    ASSERT_EQ(ReadDocument(document, xml), 0);
    // Three names from three Header elements: the inner AppSequence is consumed with the outer
    // one, and the empty Header adds nothing. The probe is read as well, although Body comes
    // before the headers.
    EXPECT_EQ(seen->names, (std::vector<std::wstring>{L"Whatever", L"AppSequence", L"Other"}));
    EXPECT_EQ(Body().selected, NLX_WSDISC_PROBE);
}

TEST_F(SoapDocumentTest, StructuralFaults) {
    log.ExpectErrors();
    // The position decides the status for the body cases. In kProbe followed by a second Probe,
    // the first is read as the body and the second stands where the end of Body is due, which is a
    // format error. An unknown element in first place is an invalid method instead, and text that
    // breaks off gives the end-of-file status.
    struct Case {
        const char* what;
        std::string xml;
        NLX_Status status;
    } cases[] = {
        {"SOAP 1.1 envelope",
         "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body/></e:Envelope>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {"unknown element in Envelope", Envelope("<s:Trailer/>", kProbe),
         NLX_STATUS_FILE_INVALID_FORMAT},
        {"Header inside Header", Envelope("<s:Header><s:Header/></s:Header>", kProbe),
         NLX_STATUS_FILE_INVALID_FORMAT},
        {"Body not closed after the body object", Envelope("", kProbe + "<d:Probe/>"),
         NLX_STATUS_FILE_INVALID_FORMAT},
        {"unknown body element", Envelope("", "<d:Nothing/>"), NLX_STATUS_SOAP_INVALID_METHOD},
        {"data ends inside the envelope",
         "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Header>",
         NLX_STATUS_FILE_END_OF_FILE},
    };
    for (const Case& c : cases) {
        NLX_SoapDocument doc;
        doc.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyWsDiscovery>());
        EXPECT_EQ(ReadDocument(doc, c.xml), c.status) << c.what;
    }
}

TEST_F(SoapDocumentTest, BodyObjectIsNeededToReadAndToWrite) {
    log.ExpectErrors();
    NLX_SoapDocument bare;
    EXPECT_EQ(ReadDocument(bare, Envelope("", kProbe)), NLX_STATUS_INVALID_CALL);
    std::string xml;
    EXPECT_EQ(WriteDocument(bare, xml), NLX_STATUS_INVALID_CALL);
    // The missing body is noticed after the start tag of Envelope has gone out, so a failed write
    // leaves partial text behind; the status has to be checked before the output is used.
    EXPECT_EQ(xml, "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\">");
    // a selected but empty slot of the discovery body
    Body().selected = NLX_WSDISC_HELLO;
    xml.clear();
    EXPECT_EQ(WriteDocument(document, xml), NLX_STATUS_INVALID_CALL);
}

TEST_F(SoapDocumentTest, SecondExtensionForANamespaceIsRefusedAndDeleted) {
    log.ExpectErrors();
    // A local that the extensions point to, while the document is a member of the fixture and
    // lives longer. The Clear below destroys the kept extension while the counter still exists.
    int destroyed = 0;
    auto first = std::make_unique<RecordingExtension>(&destroyed);
    NLX_SoapHeaderExtension* kept = first.get();
    NLX_SoapEnvelope& envelope = document.GetEnvelope();
    ASSERT_EQ(envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD, std::move(first)), 0);
    EXPECT_EQ(envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD,
                                               std::make_unique<RecordingExtension>(&destroyed)),
              NLX_STATUS_INVALID_CALL);
    // The refused extension is gone as soon as the call returns, and the first one stays
    // registered.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(envelope.FindHeaderExtensionByNamespace(NLX_NAMESPACE_WSD), kept);
    // found by its table's names when the namespace is not a key
    EXPECT_EQ(envelope.FindHeaderExtension(L"AppSequence", NLX_NAMESPACE_WSD), kept);
    // A name from the table is not enough; the namespace has to fit too.
    EXPECT_EQ(envelope.FindHeaderExtension(L"AppSequence", L"urn:other"), nullptr);
    document.Clear();
    // Clear destroys the kept extension, which makes two, and kept is dangling from here on. The
    // envelope reference stays usable, now without body or extensions.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(envelope.Body(), nullptr);
    EXPECT_EQ(envelope.FindHeaderExtensionByNamespace(NLX_NAMESPACE_WSD), nullptr);
}

// ---- faults

std::unique_ptr<NLX_SoapFaultSubcode> Subcode(const wchar_t* name, const wchar_t* ns) {
    auto subcode = std::make_unique<NLX_SoapFaultSubcode>();
    subcode->value.SetLocalName(name);
    subcode->value.SetNamespace(ns);
    return subcode;
}

TEST_F(SoapDocumentTest, FaultWithSubcodeChainRoundTrips) {
    NLX_SoapEnvelope& envelope = document.GetEnvelope();
    // The flag makes the writer put out envelope.fault, though the body object from SetUp is still
    // set and has nothing selected.
    envelope.hasFault = true;
    NLX_SoapFault& fault = envelope.fault.fault;
    fault.code.value = NLX_SOAP_FAULT_CODE_SENDER;
    fault.code.subcode = Subcode(L"InvalidArgVal", NLX_NAMESPACE_ONVIF_ERROR);
    fault.code.subcode->subcode = Subcode(L"NoProfile", NLX_NAMESPACE_ONVIF_ERROR);
    // The second reason has an empty language, which is written as an empty xml:lang attribute and
    // not left out.
    fault.reasons = {{L"No such profile", L"en"}, {L"Kein Profil", L""}};
    std::string xml;
    ASSERT_EQ(WriteDocument(document, xml), 0);
    // QName texts carry the writer's prefixes, declared where they are used
    for (const char* part : {">ns0:Sender</", ">ns1:InvalidArgVal</", ">ns1:NoProfile</",
                             "<Reason><Text xml:lang=\"en\">No such profile</Text>"
                             "<Text xml:lang=\"\">Kein Profil</Text></Reason></Fault>"}) {
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    }
    EXPECT_EQ(xml.find("Detail"), std::string::npos);

    // what a response carries goes to the body object
    NLX_SoapDocument back;
    back.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyFault>());
    ASSERT_EQ(ReadDocument(back, xml), 0) << xml;
    const NLX_SoapFault& read = static_cast<NLX_SoapBodyFault*>(back.GetEnvelope().Body())->fault;
    EXPECT_EQ(read.code.value, NLX_SOAP_FAULT_CODE_SENDER);
    // Stops the test before the lines below follow a null pointer in the chain.
    ASSERT_TRUE(read.code.subcode && read.code.subcode->subcode);
    EXPECT_TRUE(read.code.subcode->value.Equals(L"InvalidArgVal", NLX_NAMESPACE_ONVIF_ERROR));
    EXPECT_TRUE(read.code.subcode->subcode->value.Equals(L"NoProfile", NLX_NAMESPACE_ONVIF_ERROR));
    EXPECT_EQ(read.code.subcode->subcode->subcode, nullptr);
    ASSERT_EQ(read.reasons.size(), 2u);
    EXPECT_EQ(read.reasons[0].text, L"No such profile");
    EXPECT_EQ(read.reasons[0].lang, L"en");
    EXPECT_EQ(read.reasons[1].lang, L"");
}

std::string FaultEnvelope(const std::string& content) {
    return Envelope("", "<s:Fault>" + content + "</s:Fault>");
}

// Nests the subcodes, each inside the one before, by collecting start tags and end tags apart.
// Chain(2) gives Code with the value Receiver, in it a Subcode, and in that a second Subcode, then
// both end tags; Chain(0) gives a code without subcode. The depth thus counts subcodes and not the
// code itself.
std::string Chain(size_t depth) {
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) {
        open += "<s:Subcode><s:Value>s:Sub</s:Value>";
        close += "</s:Subcode>";
    }
    return "<s:Code><s:Value>s:Receiver</s:Value>" + open + close + "</s:Code>";
}

TEST_F(SoapDocumentTest, FaultReadingLimitsAndRefusals) {
    log.ExpectErrors();
    // The limit is inclusive: a chain of NLX_SOAP_MAX_SUBCODE_DEPTH is read, one more is refused.
    // The Detail case nests elements with the local name Detail in two namespaces, so the skip has
    // to follow the nesting and not stop at the first matching name.
    struct Case {
        const char* what;
        std::string content;
        NLX_Status status;
    } cases[] = {
        {"chain at the limit", Chain(NLX_SOAP_MAX_SUBCODE_DEPTH), 0},
        {"chain past the limit", Chain(NLX_SOAP_MAX_SUBCODE_DEPTH + 1),
         NLX_STATUS_FILE_INVALID_FORMAT},
        {"Node is not in the model", "<s:Node>urn:n</s:Node>", NLX_STATUS_FILE_INVALID_FORMAT},
        {"Role is not in the model", "<s:Role>urn:r</s:Role>", NLX_STATUS_FILE_INVALID_FORMAT},
        {"Detail is skipped whole",
         "<s:Detail><x:Detail xmlns:x=\"urn:x\"><s:Detail/></x:Detail></s:Detail>", 0},
        {"unprefixed code value names no value", "<s:Code><s:Value>Sender</s:Value></s:Code>", 0},
    };
    for (const Case& c : cases) {
        NLX_SoapDocument doc;
        doc.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyFault>());
        EXPECT_EQ(ReadDocument(doc, FaultEnvelope(c.content)), c.status) << c.what;
    }
    // The loop looks at the status alone, so the last case is read again for its value: Sender
    // without a prefix is not in the SOAP namespace, and the code stays NLX_SOAP_FAULT_CODE_NONE
    // without the read failing.
    NLX_SoapDocument doc;
    doc.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyFault>());
    ASSERT_EQ(ReadDocument(doc, FaultEnvelope("<s:Code><s:Value>Sender</s:Value></s:Code>")), 0);
    EXPECT_EQ(static_cast<NLX_SoapBodyFault*>(doc.GetEnvelope().Body())->fault.code.value,
              NLX_SOAP_FAULT_CODE_NONE);
}

}  // namespace
