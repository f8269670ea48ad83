/*
 * Makes one Kerberos Negotiate token for an HTTP host through GSS-API and returns it
 * base64-encoded, releasing each GSS object it created before returning.
 */
#include "platform/webdav/negotiate_token.h"

#include <gssapi/gssapi.h>

namespace scribane::platform {

QByteArray NegotiateToken(const QByteArray& host)
{
    if (host.isEmpty())
        return {};
    OM_uint32 minor = 0;
    // Host-based service names take the form service@host.
    QByteArray service = QByteArrayLiteral("HTTP@") + host;
    gss_buffer_desc serviceText{static_cast<size_t>(service.size()), service.data()};
    gss_name_t server = GSS_C_NO_NAME;
    if (GSS_ERROR(gss_import_name(&minor, &serviceText, GSS_C_NT_HOSTBASED_SERVICE, &server)))
        return {};
    gss_ctx_id_t context = GSS_C_NO_CONTEXT;
    gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
    // One message: the server's answer is not waited for (no mutual
    // authentication; over https the certificate names the server).
    const OM_uint32 major =
        gss_init_sec_context(&minor, GSS_C_NO_CREDENTIAL, &context, server, GSS_C_NO_OID, 0, GSS_C_INDEFINITE,
                             GSS_C_NO_CHANNEL_BINDINGS, GSS_C_NO_BUFFER, nullptr, &output, nullptr, nullptr);
    QByteArray token;
    // Any major status other than complete, including a request to continue, yields an empty
    // token.
    if (major == GSS_S_COMPLETE && output.length > 0)
        token = QByteArray(static_cast<const char*>(output.value), static_cast<qsizetype>(output.length)).toBase64();
    // Cleanup runs on every path after a successful name import, whether or not a token was made.
    gss_release_buffer(&minor, &output);
    if (context != GSS_C_NO_CONTEXT)
        gss_delete_sec_context(&minor, &context, GSS_C_NO_BUFFER);
    gss_release_name(&minor, &server);
    return token;
}

} // namespace scribane::platform
