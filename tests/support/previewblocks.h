/*
 * Names the UTF-8 block signatures that FlightProgramBuilder and FlightScript decode with
 * QString::fromUtf8 and hand to copyOf() for a block; the tab is not part of a constant, so the
 * caller passes it alongside.
 */
#pragma once

// Signatures of the catalogue blocks the flight preview's tests build their
// programs from, by what the block does.
namespace PreviewBlocks {

inline constexpr const char *takeoffBlock = "void:Автовзлет";
inline constexpr const char *landBlock = "void:Автопосадка";
inline constexpr const char *forwardBlock = "void:Вперед на %int см";
inline constexpr const char *rightBlock = "void:Вправо на %int см";
inline constexpr const char *turnBlock = "void:Поворот по курсу на %int град.";
inline constexpr const char *raiseBlock = "void:Увеличить высоту на %int см";
inline constexpr const char *lowerBlock = "void:Уменьшить высоту на %int см";
inline constexpr const char *altitudeBlock = "void:Установить высоту %int см";
inline constexpr const char *waitBlock = "void:Подождать %n секунд";
inline constexpr const char *printBlock = "void:Напечатать %a";
inline constexpr const char *motorsOffBlock = "void:Остановить двигатели";
inline constexpr const char *rebootBlock = "void:Перезагрузить";
// The condition is slot 0, which FlightScript::addWith() fills with a value block such as
// lessBlock.
inline constexpr const char *ifBlock = "void:Если %bool то:";
inline constexpr const char *whileBlock = "void:Пока верно %bool выполнять:";
inline constexpr const char *repeatBlock = "void:Повторить %int раз";
// The spaces at both ends belong to the signature; the builders pass them on untrimmed.
inline constexpr const char *breakBlock = "void: прервать цикл ";
inline constexpr const char *returnValueBlock = "a: вернуть %a";
inline constexpr const char *assignBlock = "a:%a  =  %a";
inline constexpr const char *lessBlock = "bool:  %a < %a  ";
inline constexpr const char *plusBlock = "n:%n  +  %n";
// With typed values {"7", "2"}, value() puts 7 into slot 0 and 2 into slot 1.
inline constexpr const char *divideBlock = "n:%n  /  %n";

} // namespace PreviewBlocks
