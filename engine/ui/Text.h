#pragma once
// The UI text component: the text it shows.

#include <memory>
#include <string>

#include "engine/MonoBehaviour.h"

namespace engine {

class Text : public MonoBehaviour {
 public:
  const std::string& text() const { return mText; }
  void set_text(std::string text) { mText = std::move(text); }

 protected:
  std::shared_ptr<Component> Clone() const override {
    auto c = std::make_shared<Text>();
    c->mText = mText;
    c->set_enabled(enabled());
    return c;
  }

 private:
  std::string mText;
};

}  // namespace engine
