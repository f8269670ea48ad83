/*
 * Gives each HRESULT its English text, builds the two OLE error classes and converts between them
 * and OleFailure, the field form of an error. withError rebuilds the right class from a failure's
 * fields and hands it either to a throw (raise) or to an exception_ptr (asError), so both paths
 * make the same error with the same postedMember. of() reads the fields back from an error, and
 * asMade fills in the message the error's constructor would fill, so a failure compares equal to
 * of() of the error it makes.
 */
#include "platform/ole/ole_errors.h"

namespace scribane::ole {

QString oleErrorText(HResult code)
{
    switch (code) {
    case S_OK_: return QStringLiteral("The operation completed successfully.");
    case E_FAIL_: return QStringLiteral("Unspecified error");
    case E_INVALIDARG_: return QStringLiteral("The parameter is incorrect.");
    case E_NOINTERFACE_: return QStringLiteral("No such interface supported");
    case E_POINTER_: return QStringLiteral("Invalid pointer");
    case DISP_E_UNKNOWNINTERFACE: return QStringLiteral("Unknown interface.");
    case DISP_E_MEMBERNOTFOUND: return QStringLiteral("Member not found.");
    case DISP_E_PARAMNOTFOUND: return QStringLiteral("Parameter not found.");
    case DISP_E_TYPEMISMATCH: return QStringLiteral("Type mismatch.");
    case DISP_E_UNKNOWNNAME: return QStringLiteral("Unknown name.");
    case DISP_E_NONAMEDARGS: return QStringLiteral("No named arguments.");
    case DISP_E_BADVARTYPE: return QStringLiteral("Bad variable type.");
    case DISP_E_EXCEPTION: return QStringLiteral("Exception occurred.");
    case DISP_E_OVERFLOW: return QStringLiteral("Out of present range.");
    case DISP_E_BADINDEX: return QStringLiteral("Invalid index.");
    case DISP_E_PARAMNOTOPTIONAL: return QStringLiteral("Parameter not optional.");
    case DISP_E_BADPARAMCOUNT: return QStringLiteral("Invalid number of parameters.");
    case CO_E_CLASSSTRING: return QStringLiteral("Invalid class string");
    case MK_E_UNAVAILABLE: return QStringLiteral("Operation unavailable");
    case RPC_E_CALL_REJECTED: return QStringLiteral("Call was rejected by callee");
    case RPC_E_SERVERFAULT: return QStringLiteral("The server threw an exception");
    default:
        // Codes without a text show their 32-bit pattern as eight zero-padded hex digits, and the
        // result is uppercased; the cast to unsigned keeps a negative HRESULT from printing with a
        // minus sign.
        return QStringLiteral("OLE error %1").arg(static_cast<std::uint32_t>(code), 8, 16, QLatin1Char('0')).toUpper();
    }
}

// An empty message falls back to the code's own text, so every EOleSysError has a message; passing
// QString() asks for the standard text.
EOleSysError::EOleSysError(const QString& message, HResult code)
    : EOleError(message.isEmpty() ? oleErrorText(code) : message)
    , FErrorCode(code)
{
}

// The description becomes the base message, so an empty description likewise takes the code's
// text.
EOleException::EOleException(const QString& description, HResult code, const QString& source,
                             const QString& helpFile, int helpContext)
    : EOleSysError(description, code)
    , FSource(source)
    , FHelpFile(helpFile)
    , FHelpContext(helpContext)
{
}

namespace {

// The error `failure` stands for, marked with `postedMember`, handed to `use`.
template <typename Use>
auto withError(const OleFailure& failure, const QString& postedMember, Use use)
{
    // The generic lambda's auto parameter takes the concrete class, so a throw inside it throws an
    // EOleException rather than an EOleSysError sliced from it.
    if (failure.isException) {
        EOleException error(failure.message, failure.code, failure.source, failure.helpFile, failure.helpContext);
        error.setPostedMember(postedMember);
        return use(std::move(error));
    }
    EOleSysError error(failure.message, failure.code);
    error.setPostedMember(postedMember);
    return use(std::move(error));
}

} // namespace

void OleFailure::raise(const QString& postedMember) const
{
    // Both branches of withError throw here, so control never returns; the builtin marks that for
    // the [[noreturn]] declaration.
    withError(*this, postedMember, [](auto error) { throw error; });
    __builtin_unreachable();
}

std::exception_ptr OleFailure::asError(const QString& postedMember) const
{
    // make_exception_ptr stores the concrete class, so rethrowing it later gives the same class,
    // code and postedMember that raise would throw.
    return withError(*this, postedMember, [](auto error) { return std::make_exception_ptr(std::move(error)); });
}

OleFailure OleFailure::asMade() const
{
    OleFailure made = *this;
    // Mirrors the EOleSysError constructor: an empty message would become oleErrorText(code) once
    // the error is made, so it is filled now.
    if (made.message.isEmpty())
        made.message = oleErrorText(code);
    return made;
}

OleFailure OleFailure::of(const EOleSysError& error)
{
    OleFailure failure;
    failure.code = error.errorCode();
    failure.message = error.message();
    // Only an EOleException carries source and help fields; for a plain EOleSysError they stay
    // empty and helpContext stays 0.
    if (const auto* exception = dynamic_cast<const EOleException*>(&error)) {
        failure.isException = true;
        failure.source = exception->source();
        failure.helpFile = exception->helpFile();
        failure.helpContext = exception->helpContext();
    }
    return failure;
}

OleFailure OleFailure::exception(const QString& description, HResult code, const QString& source)
{
    OleFailure failure;
    // helpFile stays empty and helpContext 0.
    failure.isException = true;
    failure.code = code;
    failure.message = description;
    failure.source = source;
    return failure;
}

} // namespace scribane::ole
