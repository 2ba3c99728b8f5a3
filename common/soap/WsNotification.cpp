#include "soap/WsNotification.h"

#include "core/SourceFile.h"

namespace {

constexpr int32_t kSubscriptionReference = 0;
constexpr int32_t kTopic = 1;
constexpr int32_t kProducerReference = 2;
constexpr int32_t kMessage = 3;

constexpr int32_t kTopicExpression = 0;
constexpr int32_t kMessageContent = 1;

template <class T>
NLX_Status ReadReplacing(std::unique_ptr<T>& slot, NLX_XmlReader& reader, NLX_Token& token) {
    slot = std::make_unique<T>();
    NLX_Status status = slot->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

template <class T>
NLX_Status ReadAppending(std::vector<std::unique_ptr<T>>& items, NLX_XmlReader& reader,
                         NLX_Token& token) {
    items.push_back(std::make_unique<T>());
    NLX_Status status = items.back()->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

template <class T>
NLX_Status WriteOne(T* item, NLX_XmlWriter& writer, NLX_Token& token, int32_t id) {
    if (item == nullptr)
        return 0;
    token.SetElement(id);
    NLX_Status status = item->Write(writer, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

}  // namespace

NLX_Status NLX_WsnBaseExpressionType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    text = parent.Text();
    dialect = parent.GetAttributeNs(L"Dialect", nullptr);
    NLX_Status status = content.Read(reader, parent);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsnBaseExpressionType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.AddAttribute(L"Dialect", nullptr, dialect);
    if (status == 0)
        status = content.Write(writer, parent);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsnBaseNotificationMessageHolderType::Read(NLX_XmlReader& reader,
                                                          NLX_Token& parent) {
    NLX_TokenWsnBaseNotificationMessageHolderType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case kSubscriptionReference:
                return ReadReplacing(subscriptionReference, reader, token);
            case kTopic:
                return ReadReplacing(topic, reader, token);
            case kProducerReference:
                return ReadReplacing(producerReference, reader, token);
            case kMessage:
                return ReadReplacing(message, reader, token);
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
}

NLX_Status NLX_WsnBaseNotificationMessageHolderType::Write(NLX_XmlWriter& writer,
                                                           NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsnBaseNotificationMessageHolderType token;
    token.SetWriter(&writer);
    status = WriteOne(subscriptionReference.get(), writer, token, kSubscriptionReference);
    if (status == 0)
        status = WriteOne(topic.get(), writer, token, kTopic);
    if (status == 0)
        status = WriteOne(producerReference.get(), writer, token, kProducerReference);
    if (status == 0)
        status = WriteOne(message.get(), writer, token, kMessage);
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsnBaseFilterType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsnBaseFilterType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case kTopicExpression:
                return ReadAppending(topicExpression, reader, token);
            case kMessageContent:
                return ReadAppending(messageContent, reader, token);
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
}

NLX_Status NLX_WsnBaseFilterType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsnBaseFilterType token;
    token.SetWriter(&writer);
    for (const auto& item : topicExpression) {
        status = WriteOne(item.get(), writer, token, kTopicExpression);
        if (status != 0)
            return NLX_FAIL(status);
    }
    for (const auto& item : messageContent) {
        status = WriteOne(item.get(), writer, token, kMessageContent);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsnBaseNotify::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsnBaseNotify token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        if (token.Id() != 0)
            return token.SkipElement(reader);
        return ReadAppending(notificationMessage, reader, token);
    });
}

NLX_Status NLX_WsnBaseNotify::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsnBaseNotify token;
    token.SetWriter(&writer);
    for (const auto& holder : notificationMessage) {
        status = WriteOne(holder.get(), writer, token, 0);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}
