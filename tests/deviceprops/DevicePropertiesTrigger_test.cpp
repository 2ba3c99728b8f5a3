#include "deviceprops/DevicePropertiesTrigger.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class TriggerTest : public nlx_test::LogTest {};

NLX_TimespanUnitValue Delay(int32_t units, uint32_t count) {
    NLX_TimespanUnitValue delay;
    delay.Set(units, count);
    return delay;
}

template <class T>
std::unique_ptr<T> WithCondition(int32_t value, const NLX_TimespanUnitValue& delay) {
    auto trigger = std::make_unique<T>();
    NLX_stIdleTriggerParams params;
    params.value = value;
    params.delay.Assign(delay);
    trigger->SetCondition(params);
    return trigger;
}

std::wstring Describe(const NLX_TaskTrigger& trigger) {
    std::wstring text;
    trigger.Describe(text);
    return text;
}

NLX_Status ReadEntry(NLX_DevicePropertiesTrigger& entry, const std::string& xml) {
    return ReadGroup<NLX_TokenTrigger>(entry, xml);
}

NLX_TaskScheduleInfo DailyAt(int32_t hour) {
    NLX_TaskScheduleInfo schedule;
    schedule.SetDaily();
    NLX_Timestamp time;
    time.SetTimeOfDay(hour, 0, 0, 0);
    schedule.SetStartTime(time);
    return schedule;
}

TEST_F(TriggerTest, Descriptions) {
    const NLX_TimespanUnitValue none;
    EXPECT_EQ(Describe(*WithCondition<NLX_TaskTriggerIdleState>(1, Delay(NLX_TIMESPAN_MINUTES, 5))),
              L"5 minutes after becoming idle");
    EXPECT_EQ(Describe(*WithCondition<NLX_TaskTriggerIdleState>(1, none)), L"After becoming idle");
    EXPECT_EQ(Describe(*WithCondition<NLX_TaskTriggerIdleState>(0, none)),
              L"After becoming non-idle");
    EXPECT_EQ(Describe(NLX_TaskTriggerIdleState()), L"After becoming <invalid idle state>");
    EXPECT_EQ(Describe(*WithCondition<NLX_TaskTriggerPreset>(0, none)), L"After going to preset 1");
    EXPECT_EQ(Describe(*WithCondition<NLX_TaskTriggerPreset>(-1, Delay(NLX_TIMESPAN_SECONDS, 10))),
              L"10 seconds after going to any preset");
    NLX_TaskTriggerDetector detector;
    EXPECT_EQ(Describe(detector),
              L"When an analytics event happens: <No Event Matching Criteria Selected>");
    detector.SetNameMatch(L"Loiter");
    EXPECT_EQ(Describe(detector),
              L"When an analytics event with a name containing 'Loiter' is received");

    NLX_TaskTriggerSchedule schedule;
    schedule.Set(0, DailyAt(3));
    std::wstring expected = L"On a schedule: ";
    DailyAt(3).Describe(expected);
    EXPECT_EQ(Describe(schedule), expected);
}

TEST_F(TriggerTest, EntryElementsRoundTrip) {
    struct Case {
        const char* xml;
        int32_t kind;
        const wchar_t* description;
    };
    const Case cases[] = {
        {"<trigger id=\"Trigger_0\" name=\"Trigger 1\"><preset><index>4294967295</index>"
         "<startdelay>0</startdelay></preset></trigger>",
         NLX_TRIGGER_PRESET, L"After going to any preset"},
        {"<trigger id=\"T\"><idle><idlestate>notidle</idlestate>"
         "<startdelay units=\"minutes\">5</startdelay></idle></trigger>",
         NLX_TRIGGER_IDLE_STATE, L"5 minutes after becoming non-idle"},
        {"<trigger id=\"D\"><detector><namematch></namematch></detector></trigger>",
         NLX_TRIGGER_DETECTOR,
         L"When an analytics event happens: <No Event Matching Criteria Selected>"},
        {"<trigger id=\"E\"></trigger>", -1, L"<no trigger>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        NLX_DevicePropertiesTrigger entry;
        ASSERT_EQ(ReadEntry(entry, c.xml), 0);
        EXPECT_EQ(entry.GetTrigger() ? entry.GetTrigger()->GetType() : -1, c.kind);
        std::wstring text;
        entry.Describe(text);
        EXPECT_EQ(text, c.description);
        EXPECT_EQ(CompactXml(WriteGroup(entry)), c.xml);
    }

    // an unknown idle-state name, and a preset index in hexadecimal
    NLX_DevicePropertiesTrigger entry;
    ASSERT_EQ(ReadEntry(entry, "<trigger><idle><idlestate>asleep</idlestate></idle></trigger>"), 0);
    EXPECT_EQ(static_cast<NLX_TaskTriggerIdleState*>(entry.GetTrigger())->GetIdleState(), -1);
    EXPECT_NE(CompactXml(WriteGroup(entry)).find("<idlestate>?\?\?</idlestate>"),
              std::string::npos);
    ASSERT_EQ(ReadEntry(entry, "<trigger><idle/><preset><index>0x2</index></preset></trigger>"), 0);
    ASSERT_EQ(entry.GetTrigger()->GetType(), NLX_TRIGGER_PRESET);
    EXPECT_EQ(static_cast<NLX_TaskTriggerPreset*>(entry.GetTrigger())->GetPresetIndex(), 2);
}

TEST_F(TriggerTest, ScheduleTriggerKeepsItsSchedule) {
    NLX_DevicePropertiesTrigger entry;
    auto* trigger = new NLX_TaskTriggerSchedule;
    trigger->Set(0, DailyAt(3));
    entry.SetTrigger(trigger);
    EXPECT_TRUE(entry.IsModified(false));
    const std::string xml = WriteGroup(entry);
    EXPECT_FALSE(entry.IsModified(false));

    NLX_DevicePropertiesTrigger back;
    ASSERT_EQ(ReadEntry(back, xml), 0);
    ASSERT_EQ(back.GetTrigger()->GetType(), NLX_TRIGGER_SCHEDULE);
    const auto& schedule = static_cast<NLX_TaskTriggerSchedule*>(back.GetTrigger())->GetSchedule();
    EXPECT_EQ(schedule.GetStartTime().hour, 3);
    EXPECT_EQ(schedule.GetRecurrence().GetType(), NLX_RECURRENCE_DAILY);

    NLX_DevicePropertiesTrigger copy(back);
    ASSERT_NE(copy.GetTrigger(), nullptr);
    EXPECT_NE(copy.GetTrigger(), back.GetTrigger());
    EXPECT_EQ(WriteGroup(copy), xml);
}

TEST_F(TriggerTest, ReadingFailures) {
    log.ExpectErrors();
    const char* bad[] = {
        "<trigger><bogus/></trigger>",
        "<trigger><trigger/></trigger>",
        "<trigger><idle><idle/></idle></trigger>",
        "<trigger><preset><startdelay>1</startdelay><other/></preset></trigger>",
        "<trigger><detector><namematch>x</namematch><index/></detector></trigger>",
    };
    for (const char* xml : bad) {
        SCOPED_TRACE(xml);
        NLX_DevicePropertiesTrigger entry;
        EXPECT_EQ(ReadEntry(entry, xml), NLX_STATUS_FILE_INVALID_FORMAT);
    }
}

TEST_F(TriggerTest, FiltersOfTheEventDrivenTriggers) {
    auto preset = WithCondition<NLX_TaskTriggerPreset>(3, Delay(NLX_TIMESPAN_SECONDS, 10));
    NLX_Timestamp now;
    now.SetDateTime(2024, 5, 1, 12, 0, 0);
    now.millisecond = 0;
    EXPECT_FALSE(preset->IsActive(now));  // never built

    NLX_TimeFilterAnd root;
    ASSERT_EQ(preset->BuildTimeFilter(now, root), 0);
    ASSERT_EQ(root.GetChildren().size(), 1u);
    auto* filter = static_cast<NLX_TimeFilterExtTrigger*>(preset->GetFilter());
    ASSERT_EQ(filter, root.GetChildren().front().get());
    EXPECT_FALSE(preset->IsActive(now));
    filter->SetFired(true, now);
    NLX_Timestamp later = now;
    later.AddSeconds(9);
    EXPECT_FALSE(preset->IsActive(later));
    later.AddSeconds(1);
    EXPECT_TRUE(preset->IsActive(later));

    NLX_TaskTriggerDetector detector;
    detector.GetEvents().emplace_back();
    ASSERT_EQ(detector.BuildTimeFilter(now, root), 0);
    EXPECT_TRUE(detector.GetEvents().empty());
    EXPECT_EQ(root.GetChildren().size(), 2u);

    NLX_TaskTriggerSchedule schedule;
    schedule.Set(0, DailyAt(3));
    ASSERT_EQ(schedule.BuildTimeFilter(now, root), 0);
    EXPECT_GT(root.GetChildren().size(), 2u);
    EXPECT_EQ(schedule.GetFilter(), nullptr);
    EXPECT_FALSE(schedule.IsActive(now));

    std::unique_ptr<NLX_TaskTrigger> clone(preset->Clone());
    EXPECT_EQ(clone->GetFilter(), nullptr);
    EXPECT_EQ(Describe(*clone), Describe(*preset));
}

TEST_F(TriggerTest, SetAddsAndDescribes) {
    NLX_DevicePropertiesTriggerSet set;
    std::wstring text = L"old";
    set.Describe(text);
    EXPECT_EQ(text, L"<no triggers>");

    NLX_DevicePropertiesTrigger* entry = nullptr;
    ASSERT_EQ(set.AddTrigger(NLX_TRIGGER_PRESET, &entry), 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetId(), L"Trigger_0");
    EXPECT_EQ(entry->GetName(), L"Trigger 1");
    EXPECT_TRUE(set.IsModified(false));
    auto typed = std::make_unique<NLX_DevicePropertiesTrigger>();
    typed->SetId(L"Trigger_2");
    set.AddItem(std::move(typed));
    ASSERT_EQ(set.AddTrigger(NLX_TRIGGER_IDLE_STATE, &entry), 0);
    EXPECT_EQ(entry->GetId(), L"Trigger_1");

    text.clear();
    set.Describe(text);
    EXPECT_EQ(text,
              L"After going to any preset or <no trigger> or After becoming <invalid idle state>");
    EXPECT_EQ(set.FindTriggerByType(NLX_TRIGGER_IDLE_STATE), entry);
    EXPECT_EQ(set.FindTriggerByType(NLX_TRIGGER_SCHEDULE), nullptr);

    log.ExpectErrors();
    EXPECT_EQ(set.AddTrigger(4, &entry), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(set.GetCount(), 3u);
    EXPECT_TRUE(log.Contains(L"TriggerSet - Unknown trigger type 4"));
}

TEST_F(TriggerTest, SetsReadAndWrite) {
    const std::string xml =
        "<triggersets id=\"TriggerSet_0\" name=\"Trigger Sets 1\">"
        "<triggerset id=\"TriggerSet_0\" name=\"Trigger Set 1\"></triggerset>"
        "<triggerset id=\"TriggerSet_1\" name=\"Trigger Set 2\">"
        "<trigger id=\"Trigger_0\" name=\"Trigger 1\"><detector><namematch>car</namematch>"
        "</detector></trigger></triggerset></triggersets>";
    NLX_DevicePropertiesTriggerSets sets;
    ASSERT_EQ(ReadGroup<NLX_TokenTriggerSets>(sets, xml), 0);
    ASSERT_EQ(sets.GetCount(), 2u);
    EXPECT_EQ(sets.GetItem(0)->GetCount(), 0u);  // an empty set stays empty
    EXPECT_EQ(CompactXml(WriteGroup(sets)), xml);

    // defaults for items read without ids
    ASSERT_EQ(ReadGroup<NLX_TokenTriggerSets>(sets,
                                              "<triggersets><triggerset><trigger/>"
                                              "<trigger/></triggerset></triggersets>"),
              0);
    EXPECT_EQ(sets.GetItem(0)->GetId(), L"TriggerSet_0");
    EXPECT_EQ(sets.GetItem(0)->GetItem(1)->GetName(), L"Trigger 2");

    std::unique_ptr<NLX_DevicePropertiesBase> clone(sets.Clone());
    EXPECT_EQ(WriteGroup(*clone), WriteGroup(sets));

    std::unique_ptr<NLX_DevicePropertiesTriggerSet> one;
    const std::string badSet = "<triggerset><x/></triggerset>";
    NLX_XmlReader reader;
    ASSERT_EQ(reader.Open(badSet, NLX_XML_FORM_STANDARD), 0);
    NLX_TokenTriggerSets token;
    ASSERT_EQ(token.ReadNext(reader), 0);
    log.ExpectErrors();
    EXPECT_EQ(sets.ReadTriggerSet(one, reader, token), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(one, nullptr);
}

}  // namespace
