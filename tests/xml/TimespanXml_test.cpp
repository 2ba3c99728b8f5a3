/*
 * Writes a timespan of 5 minutes and an unset one under the same element name, then reads the
 * first element back from the written text, which holds both directions to one format.
 */
#include "xml/TimespanXml.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

using TimespanXmlTest = nlx_test::LogTest;

TEST_F(TimespanXmlTest, WritesAndReadsUnitsAndValue) {
    NLX_TimespanUnitValue span;
    ASSERT_EQ(span.Set(NLX_TIMESPAN_MINUTES, 5), 0);
    NLX_XmlWriter w;
    std::string out;
    ASSERT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
    NLX_TokenTaskIdleCondition parent;
    parent.SetElement(6);  // startdelay
    ASSERT_EQ(NLX_WriteTimespanUnitValue(span, w, parent), 0);
    // An unset timespan still writes its element, with the value 0 and no units attribute.
    NLX_TimespanUnitValue unset;
    parent.SetElement(6);
    ASSERT_EQ(NLX_WriteTimespanUnitValue(unset, w, parent), 0);
    EXPECT_EQ(out,
              "<startdelay units=\"minutes\">5</startdelay>\r\n<startdelay>0</startdelay>\r\n");

    NLX_XmlReader r;
    ASSERT_EQ(r.Open(out, NLX_XML_FORM_STANDARD), 0);
    NLX_TokenTaskIdleCondition reading;
    ASSERT_EQ(reading.ReadNext(r), 0);
    NLX_TimespanUnitValue back;
    ASSERT_EQ(NLX_ReadTimespanUnitValue(back, reading), 0);
    EXPECT_EQ(back.GetUnits(), NLX_TIMESPAN_MINUTES);
    EXPECT_EQ(back.GetValue(), 5u);
}

}  // namespace
