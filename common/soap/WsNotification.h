#pragma once
// WS-BaseNotification (WSN b-2) types of ONVIF eventing: Notify with its
// message holders, and the Filter with topic and message-content
// expressions. Expressions and message payloads are written back as read.

#include <memory>
#include <string>
#include <vector>

#include "soap/SoapTables.h"
#include "soap/SoapType.h"
#include "soap/WsAddressing.h"

// Topic and query expressions: the text is the expression, Dialect names
// its language; the content is written back whole.
class NLX_WsnBaseExpressionType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::wstring text;
    std::wstring dialect;
    NLX_SoapXmlContent content;
};

class NLX_WsnBaseTopicExpressionType : public NLX_WsnBaseExpressionType {};
class NLX_WsnBaseQueryExpressionType : public NLX_WsnBaseExpressionType {};
class NLX_WsnBaseNotificationMessageHolderTypeMessage : public NLX_SoapPlaceholderType {};

class NLX_WsnBaseNotificationMessageHolderType : public NLX_SoapType {
  public:
    // 602 for a child that is none of the four.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::unique_ptr<NLX_WsAddr200508EndpointReferenceType> subscriptionReference;
    std::unique_ptr<NLX_WsnBaseTopicExpressionType> topic;
    std::unique_ptr<NLX_WsAddr200508EndpointReferenceType> producerReference;
    std::unique_ptr<NLX_WsnBaseNotificationMessageHolderTypeMessage> message;
};

class NLX_WsnBaseFilterType : public NLX_SoapType {
  public:
    // 602 for a child that is neither kind of expression.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::vector<std::unique_ptr<NLX_WsnBaseTopicExpressionType>> topicExpression;
    std::vector<std::unique_ptr<NLX_WsnBaseQueryExpressionType>> messageContent;
};

class NLX_WsnBaseNotify : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::vector<std::unique_ptr<NLX_WsnBaseNotificationMessageHolderType>> notificationMessage;
};
