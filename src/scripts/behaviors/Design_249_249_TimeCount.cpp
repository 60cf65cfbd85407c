// The run timer of the time trials: counts game time in hundredths of a second per fixed step,
// keeps the count in a game attribute (or an entry of a list kept in one) so that a run's time goes
// on from level to level, and draws the time and the run's death count. In normal play it switches
// itself off at the level start. The level scene behaviour stops and resumes it by message.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "scripts/shared/RunTimeText.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/graphics/G.h"
#include "virelon/models/Font.h"
#include "virelon/models/actor/ActorType.h"

namespace scripts {

using virelon::graphics::G;
using virelon::models::ActorType;
using virelon::models::Font;

class Design_249_249_TimeCount : public SceneBehavior<Design_249_249_TimeCount> {
 public:
  using Frame::Frame;

  // The count never passes 999 minutes 59 seconds, the most the run displays are made for.
  static constexpr double kLongestTime = 59999;
  // A list entry further out than this is refused rather than grown to.
  static constexpr int32_t kLargestIndex = 65535;

  VIRELON_ATTR(std::string, _SaveTimeTrigger, "Save Time Trigger", "")
  VIRELON_ATTR(bool, _SaveOnlywithTrigger, "Save Only with Trigger?", false)
  VIRELON_ATTR(double, _InitialTime, "Initial Time", 0.0)
  VIRELON_ATTR(bool, TimeUp, "Time Up?", true)
  VIRELON_ATTR(bool, StopTimer, "Stop Timer", false)
  VIRELON_ATTR(std::shared_ptr<Font>, FonttoUse, "Font to Use")
  VIRELON_ATTR(double, XOffset, "X Offset", 14.0)
  VIRELON_ATTR(double, YOffset, "Y Offset", 4.0)
  VIRELON_ATTR(bool, Draw, "Draw?", true)
  VIRELON_ATTR(double, _Time, "Time", 0.0)
  VIRELON_ATTR(std::string, _MinuteSecondSeparation, "Minute-Second Separation", ":")
  VIRELON_ATTR(std::string, _SecondDecimalsSeparation, "Second-Decimals Separation", ":")
  VIRELON_ATTR(bool, _Background, "Background?", true)
  VIRELON_ATTR(std::shared_ptr<ActorType>, _BackgroundType, "Background Type", getActorType(631))
  VIRELON_ATTR(ActorPtr, _Background2, "Background")
  VIRELON_ATTR(double, _BackgroundXPosition, "Background X Position", 0.0)
  VIRELON_ATTR(double, _BackgroundYPosition, "Background Y Position", 0.0)
  VIRELON_ATTR(std::string, _SaveOptions, "Save Options", "Single Time")
  VIRELON_ATTR(std::string, _SaveGameAttribute, "Save Game Attribute")
  VIRELON_ATTR(double, _Index, "Index", 0.0)
  VIRELON_ATTR(ListRef, _SaveList, "Save List")
  VIRELON_ATTR(bool, _Load, "Load?", true)
  VIRELON_ATTR(std::string, _ReplaceOptions, "Replace Options", "Always Replace")

  static std::string _customBlock_FormatTimer(double time, const std::string& minuteSecond,
                                              const std::string& secondDecimals) {
    return formatRunTime(time, minuteSecond, secondDecimals);
  }

  VIRELON_BLOCK(void, ModifyTime)(double amount) { _Time += amount; }

  VIRELON_EVENT(InterruptTimer)() { StopTimer = true; }
  VIRELON_EVENT(ContinueTimer)() { StopTimer = false; }

  VIRELON_EVENT(CreateBackground)() {
    if (!_Background || _Background2.get()) return;
    const ActorPtr plate =
        createRecycledActor(Value(_BackgroundType.get()), _BackgroundXPosition, _BackgroundYPosition, 0);
    if (!plate) return;
    plate->anchorToScreen();
    _Background2 = plate;
  }

  VIRELON_EVENT(StartDrawingTimer)() {
    Draw = true;
    _customEvent_CreateBackground();
  }

  VIRELON_EVENT(StopDrawingTimer)() {
    Draw = false;
    if (_Background2.get() && _Background2->isAlive()) {
      recycleActor(_Background2);
      _Background2 = nullptr;
    }
  }

  VIRELON_EVENT(SaveTime)() {
    if (isSingleTime()) {
      setGameAttribute(_SaveGameAttribute, Value(_Time.get()));
    } else if (isListIndex()) {
      const int32_t index = core::toInt32(_Index);
      if (index < 0 || index > kLargestIndex) {
        if (badIndexTraced_) return;
        badIndexTraced_ = true;
        core::trace("Time Count: list index " + core::formatNumber(_Index) + " is outside 0 to " +
                    core::formatInt(kLargestIndex) + "; the time is not saved there");
        return;
      }
      if (!_SaveList.get()) _SaveList = core::makeList();
      core::List& list = *_SaveList.get();
      if (static_cast<size_t>(index) >= list.size()) list.resize(static_cast<size_t>(index) + 1);
      list[static_cast<size_t>(index)] = Value(_Time.get());
      setGameAttribute(_SaveGameAttribute, Value(_SaveList.get()));
    }
  }

  // The conditional save: a better time (bigger or smaller, by the option) than the stored one, or
  // no stored time yet.
  VIRELON_EVENT(whenThisHears_SaveTimeTrigger)() {
    const bool bigger = _ReplaceOptions.get() == "Replace Bigger";
    if (!bigger && _ReplaceOptions.get() != "Replace Smaller") return;
    auto better = [&](double stored) { return bigger ? _Time > stored : _Time < stored; };
    if (isSingleTime()) {
      const Value stored = getGameAttribute(_SaveGameAttribute);
      if (better(storedTime(stored)) || stored.isNull() || storedTime(stored) == 0) _customEvent_SaveTime();
    } else if (isListIndex()) {
      const Value entry = listEntry();
      if (better(storedTime(entry)) || entry.isNull()) _customEvent_SaveTime();
    }
  }

  void forwardMessage(const std::string& message) override {
    if (message == "_customEvent_" + _SaveTimeTrigger.get()) _customEvent_whenThisHears_SaveTimeTrigger();
  }

  void init() override {
    if (getGameAttribute("Time Trial Mode").isNull() || asNumber(getGameAttribute("Time Trial Mode")) < 1) {
      disableThisBehavior();
    } else {
      start();
    }
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (enabled()) step();
    });
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G> g, double, double) {
      if (enabled() && Draw && g) draw(*g);
    });
  }

 private:
  // A bad list index is reported once, not in every step.
  bool badIndexTraced_ = false;

  bool isSingleTime() const { return _SaveOptions.get() == "Single Time"; }
  bool isListIndex() const { return _SaveOptions.get() == "List Index"; }

  // A stored time as a number: a number itself, a boolean 1 or 0, anything else read from its text;
  // nothing, or text that reads as no number, is 0.
  static double storedTime(const Value& stored) {
    const double t = asNumber(stored);
    return std::isfinite(t) ? t : 0;
  }

  // The entry at the index of the save list; null when there is none.
  Value listEntry() const {
    const ListRef& list = _SaveList.get();
    const int32_t index = core::toInt32(_Index);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return Value();
    return (*list)[static_cast<size_t>(index)];
  }

  void start() {
    if (!StopTimer) _customEvent_CreateBackground();
    if (isSingleTime() && _Load) _Time = storedTime(getGameAttribute(_SaveGameAttribute));
    if (isListIndex()) {
      setValueForScene("Time Count", "_SaveList", getGameAttribute(_SaveGameAttribute));
      if (_Load) _Time = storedTime(listEntry());
    }
    // A stored time beyond the cap is cut here too, so the run neither shows it nor writes it back.
    if (_Time > kLongestTime) _Time = kLongestTime;
    _InitialTime = _Time.get();
    if (asNumber(getGameAttribute("Time Trial Time")) > kLongestTime) {
      shoutToScene("_customEvent_InterruptTimer");
      setGameAttribute("Time Trial Time", Value(kLongestTime));
    }
    if (const ActorPtr plate = createRecycledActor(Value(getActorType(633)), 0, 12, 0)) plate->anchorToScreen();
  }

  void step() {
    if (StopTimer) return;
    _Time += TimeUp ? 0.01 : -0.01;
    if (_Time < 0) _Time = 0;
    if (_Time > kLongestTime) _Time = kLongestTime;
    if (_SaveOnlywithTrigger) return;
    if (_ReplaceOptions.get() == "Always Replace") {
      _customEvent_SaveTime();
    } else if (_ReplaceOptions.get() == "Replace Bigger") {
      const double stored = storedTime(isSingleTime() ? getGameAttribute(_SaveGameAttribute) : listEntry());
      if ((isSingleTime() || isListIndex()) && _Time > stored) _customEvent_SaveTime();
    }
  }

  void draw(G& g) {
    if (FonttoUse.get()) g.setFont(FonttoUse);
    g.alpha = 1;
    g.drawString(_customBlock_FormatTimer(_Time, _MinuteSecondSeparation, _SecondDecimalsSeparation), XOffset,
                 YOffset);
    const Value deaths = getGameAttribute("Death Counter");
    g.drawString(deaths.isNull() ? std::string("0") : deaths.toString(), 14, 16);
    if (asNumber(deaths) > 998) setGameAttribute("Death Counter", Value(999));
  }
};

VIRELON_REGISTER(Design_249_249_TimeCount)

}  // namespace scripts
