#include "soap/WsNotification.h"

#include "core/SourceFile.h"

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
            case NLX_TokenWsnBaseNotificationMessageHolderTypeId::SubscriptionReference:
                return NLX_SoapReadReplacing(subscriptionReference, reader, token);
            case NLX_TokenWsnBaseNotificationMessageHolderTypeId::Topic:
                return NLX_SoapReadReplacing(topic, reader, token);
            case NLX_TokenWsnBaseNotificationMessageHolderTypeId::ProducerReference:
                return NLX_SoapReadReplacing(producerReference, reader, token);
            case NLX_TokenWsnBaseNotificationMessageHolderTypeId::Message:
                return NLX_SoapReadReplacing(message, reader, token);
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
    status = NLX_SoapWriteIfPresent(
        subscriptionReference.get(), writer, token,
        NLX_TokenWsnBaseNotificationMessageHolderTypeId::SubscriptionReference);
    if (status == 0)
        status = NLX_SoapWriteIfPresent(topic.get(), writer, token,
                                        NLX_TokenWsnBaseNotificationMessageHolderTypeId::Topic);
    if (status == 0)
        status = NLX_SoapWriteIfPresent(
            producerReference.get(), writer, token,
            NLX_TokenWsnBaseNotificationMessageHolderTypeId::ProducerReference);
    if (status == 0)
        status = NLX_SoapWriteIfPresent(message.get(), writer, token,
                                        NLX_TokenWsnBaseNotificationMessageHolderTypeId::Message);
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsnBaseFilterType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsnBaseFilterType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case NLX_TokenWsnBaseFilterTypeId::TopicExpression:
                return NLX_SoapReadAppending(topicExpression, reader, token);
            case NLX_TokenWsnBaseFilterTypeId::MessageContent:
                return NLX_SoapReadAppending(messageContent, reader, token);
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
        status = NLX_SoapWriteIfPresent(item.get(), writer, token,
                                        NLX_TokenWsnBaseFilterTypeId::TopicExpression);
        if (status != 0)
            return NLX_FAIL(status);
    }
    for (const auto& item : messageContent) {
        status = NLX_SoapWriteIfPresent(item.get(), writer, token,
                                        NLX_TokenWsnBaseFilterTypeId::MessageContent);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsnBaseNotify::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsnBaseNotify token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        if (token.Id() != NLX_TokenWsnBaseNotifyId::NotificationMessage)
            return token.SkipElement(reader);
        return NLX_SoapReadAppending(notificationMessage, reader, token);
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
        status = NLX_SoapWriteIfPresent(holder.get(), writer, token,
                                        NLX_TokenWsnBaseNotifyId::NotificationMessage);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}
