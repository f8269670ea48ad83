/*
 * Binds RGB to the textColor criterion it shares with its Find or Replacement, so reads and puts
 * act on that criterion directly.
 */
#include "platform/word/automation/text_color_object.h"

namespace scribane::word {

using ole::OleVariant;

namespace {

constexpr std::int32_t Undefined = 9999999;

} // namespace

TextColorObject::TextColorObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria)
    : WordObject(std::move(host))
{
    addProperty(
        QStringLiteral("RGB"),
        [criteria](const Arguments&) { return OleVariant(std::int32_t(criteria->textColor.value_or(Undefined))); },
        [criteria](const OleVariant& value, const Arguments&) {
            // Read as 64-bit so that values above the signed 32-bit range, such as 0xFF000000,
            // come through; the casts keep the low 32 bits.
            const std::int64_t color = value.toInt64();
            if (color == Undefined)
                criteria->textColor.reset();
            else
                criteria->textColor = static_cast<std::int32_t>(static_cast<std::uint32_t>(color));
        });
}

} // namespace scribane::word
