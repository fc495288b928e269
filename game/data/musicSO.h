#pragma once
// A theme's music, in sections the mixer strings together: an intro, then layers that each play
// their sections in an authored order and round again (beds of a few bars, a lead line of
// another length over them, so the whole takes minutes to come round), and a finale cue for the
// finish line. Sections name the sound bank's events, which keep their volumes; lengths are the
// sections' musical lengths in seconds (a file may ring on past its length, under the next).
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

struct MusicSectionSerialize {
    ENGINE_RECORD(MusicSectionSerialize)
    std::string event;
    float length = 0.f;
    float pan = 0.f;  // -1 left to 1 right

    template <class R>
    static void reflect(R& r) {
        r.field("event", &MusicSectionSerialize::event)
            .field("length", &MusicSectionSerialize::length)
            .field("pan", &MusicSectionSerialize::pan);
    }
};

struct MusicLayerSerialize {
    ENGINE_RECORD(MusicLayerSerialize)
    std::vector<MusicSectionSerialize> sections;
    std::vector<int> order;  // indices into sections

    template <class R>
    static void reflect(R& r) {
        r.field("sections", &MusicLayerSerialize::sections)
            .field("order", &MusicLayerSerialize::order);
    }
};

struct musicSO {
    ENGINE_RECORD(musicSO)
    MusicSectionSerialize intro;
    std::vector<MusicLayerSerialize> layers;
    MusicSectionSerialize finale;

    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        auto part = [&](const MusicSectionSerialize& s, const std::string& where) {
            if (s.event.empty()) out.push_back(where + ".event: names no event");
            if (!(s.length > 0.f) || s.length > 600.f)
                out.push_back(where + ".length: must be above 0 and at most 600 seconds");
            if (!(s.pan >= -1.f && s.pan <= 1.f)) out.push_back(where + ".pan: must be -1 to 1");
        };
        part(intro, "intro");
        part(finale, "finale");
        if (layers.empty()) out.push_back("layers: none");
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const std::string where = "layers[" + std::to_string(l) + "]";
            const MusicLayerSerialize& layer = layers[l];
            for (std::size_t i = 0; i < layer.sections.size(); ++i)
                part(layer.sections[i], where + ".sections[" + std::to_string(i) + "]");
            if (layer.order.empty()) out.push_back(where + ".order: empty");
            for (std::size_t i = 0; i < layer.order.size(); ++i)
                if (layer.order[i] < 0 ||
                    static_cast<std::size_t>(layer.order[i]) >= layer.sections.size())
                    out.push_back(where + ".order[" + std::to_string(i) + "]: no section " +
                                  std::to_string(layer.order[i]));
        }
        return out;
    }

    template <class R>
    static void reflect(R& r) {
        r.field("intro", &musicSO::intro)
            .field("layers", &musicSO::layers)
            .field("finale", &musicSO::finale);
    }
};
