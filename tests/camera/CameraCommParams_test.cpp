#include "camera/CameraCommParams.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

class CameraCommParamsTest : public nlx_test::LogTest {};

int32_t Baud(const NLX_CameraLinkParams& params) {
    int32_t rate = -1;
    params.GetAddress().GetBaudRate(rate);
    return rate;
}

TEST_F(CameraCommParamsTest, BaudRateCycling) {
    NLX_CameraLinkParams params;
    params.AddBaudRate(9600);
    params.AddBaudRate(4800);
    ASSERT_EQ(params.SetBaudRate(-1), 0);
    EXPECT_EQ(Baud(params), 9600);
    EXPECT_EQ(params.GetNextBaudRateIndex(), 1);
    ASSERT_EQ(params.NextBaudRate(), 0);
    EXPECT_EQ(Baud(params), 4800);
    EXPECT_EQ(params.NextBaudRate(), NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(Baud(params), 0);
    EXPECT_EQ(params.GetNextBaudRateIndex(), 0);
    EXPECT_TRUE(log.Contains(L"CommParams - NextBaudRateIndex: 2  BaudRateCount: 2"));
    ASSERT_EQ(params.NextBaudRate(), 0);  // and round again
    EXPECT_EQ(Baud(params), 9600);
}

TEST_F(CameraCommParamsTest, OneOutstandingRequestThroughTheMessageSide) {
    NLX_CameraLinkParams params;
    NLX_CameraCommParams& messages = params;  // what the messages read
    int32_t first = 0;
    int32_t second = 7;
    ASSERT_TRUE(messages.BeginRequest(first));
    EXPECT_NE(first, 0);
    EXPECT_FALSE(messages.BeginRequest(second));
    EXPECT_EQ(second, 0);
    log.ExpectErrors();
    EXPECT_EQ(messages.EndRequest(first + 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(messages.BeginRequest(second));  // still taken
    ASSERT_EQ(messages.EndRequest(first), 0);
}

TEST_F(CameraCommParamsTest, ServiceUrlsFollowTheAddress) {
    NLX_CameraLinkParams params;
    EXPECT_EQ(params.GetDeviceServiceUrl().GetComponent(NLX_URL_SCHEME), L"http");
    EXPECT_EQ(params.GetDeviceServiceUrl().GetComponent(NLX_URL_PATH), L"/onvif/device_service");
    NLX_Address address;
    ASSERT_EQ(address.Parse(L"127.0.0.1:8080"), 0);
    params.SetAddress(address);
    EXPECT_EQ(params.GetDeviceServiceUrl().GetText(),
              L"http://127.0.0.1:8080/onvif/device_service");
    EXPECT_EQ(params.GetMediaServiceUrl().GetComponent(NLX_URL_AUTHORITY), L"127.0.0.1:8080");
    EXPECT_TRUE(params.GetMediaServiceUrl().GetComponent(NLX_URL_SCHEME).empty());
    EXPECT_TRUE(params.GetPtzServiceUrl().GetComponent(NLX_URL_PATH).empty());
    params.SetMediaServiceUrl(L"http://127.0.0.1:8080/onvif/media");
    EXPECT_EQ(params.GetMediaServiceUrl().GetComponent(NLX_URL_PATH), L"/onvif/media");
}

}  // namespace
