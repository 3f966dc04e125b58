#include "core/Sound/MusicStyle.h"

namespace dioravel {

namespace {

std::vector<int> rootThenRests(std::map<int, int> notes)
{
    std::vector<int> steps(stepsPerBar, -1);
    for (auto [step, value] : notes)
        steps[std::size_t(step)] = value;
    return steps;
}

MusicStyle makeNeutral()
{
    MusicStyle s;
    s.bpm = 68;
    s.root = 48;
    s.chords = { { 0, 4, 7, 11 }, { -3, 0, 4, 7 }, { -7, -3, 0, 4 }, { -5, -1, 2, 4 } };
    s.scale = { 0, 2, 4, 7, 9 };
    s.gain = 0.55;
    s.pad = Inst::pad;
    s.padLevel = 0.3;
    s.arpLength = 1;
    s.bass = Inst::bassSoft;
    s.bassPattern = rootThenRests({ { 0, 0 } });
    s.bassLevel = 0.18;
    s.bassLength = 14;
    s.melody = Inst::musicBox;
    s.melodyEvery = 4;
    s.melodyChance = 0.22;
    s.melodyLevel = 0.16;
    s.melodyLength = 2;
    return s;
}

MusicStyle makeCalm()
{
    MusicStyle s;
    s.bpm = 64;
    s.root = 53;
    s.chords = { { 0, 4, 7, 11, 14 }, { -3, 0, 4, 7, 11 }, { -7, -3, 0, 4 }, { -5, 0, 2, 7 } };
    s.scale = { 0, 2, 4, 7, 9 };
    s.gain = 0.6;
    s.pad = Inst::pad;
    s.padLevel = 0.28;
    s.arp = Inst::pluck;
    s.arpPattern = { 0, -1, 2, -1, 1, -1, 3, -1, 2, -1, 4, -1, 3, -1, 1, -1 };
    s.arpLevel = 0.12;
    s.arpLength = 2;
    s.bass = Inst::bassSoft;
    s.bassPattern = rootThenRests({ { 0, 0 }, { 8, 1 } });
    s.bassLevel = 0.2;
    s.bassLength = 7;
    s.melody = Inst::bell;
    s.melodyEvery = 4;
    s.melodyChance = 0.25;
    s.melodyLevel = 0.13;
    s.melodyLength = 2;
    return s;
}

MusicStyle makeHappy()
{
    MusicStyle s;
    s.bpm = 112;
    s.root = 50;
    s.chords = { { 0, 4, 7 }, { -5, -1, 2 }, { -3, 0, 4 }, { -7, -3, 0 } };
    s.scale = { 0, 2, 4, 7, 9 };
    s.gain = 0.62;
    s.swing = 0.08;
    s.pad = Inst::pad;
    s.padLevel = 0.12;
    s.arp = Inst::pluck;
    s.arpPattern = { 0, 1, 2, 3, 2, 1, 0, 1, 0, 1, 2, 3, 4, 3, 2, 1 };
    s.arpLevel = 0.17;
    s.arpLength = 1;
    s.bass = Inst::bassSoft;
    s.bassPattern = { 0, -1, -1, 0, -1, -1, 0, -1, 0, -1, -1, 0, -1, -1, 1, -1 };
    s.bassLevel = 0.34;
    s.bassLength = 1.6;
    s.melody = Inst::bell;
    s.melodyEvery = 2;
    s.melodyChance = 0.32;
    s.melodyLevel = 0.12;
    s.melodyLength = 2;
    s.kick = MusicStyle::pattern({ { 0, 1 }, { 8, 1 }, { 10, 0.55 } });
    s.clap = MusicStyle::pattern({ { 4, 0.6 }, { 12, 0.6 } });
    s.hat = MusicStyle::every(4, 2, 0.32);
    s.shaker = MusicStyle::every(1, 0, 0.1);
    s.drumLevel = 0.8;
    return s;
}

MusicStyle makeExcited()
{
    MusicStyle s;
    s.bpm = 126;
    s.root = 52;
    s.chords = { { 0, 4, 7 }, { -3, 0, 4 }, { -7, -3, 0 }, { -5, -1, 2 } };
    s.scale = { 0, 2, 4, 7, 9 };
    s.gain = 0.58;
    s.pad = Inst::strings;
    s.padLevel = 0.1;
    s.arp = Inst::bell;
    s.arpPattern = { 0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 3, 4, 5, 6, 5 };
    s.arpLevel = 0.1;
    s.arpLength = 1;
    s.comp = Inst::pluck;
    s.compPattern = MusicStyle::every(4, 2, 0.7);
    s.compLevel = 0.1;
    s.compLength = 1;
    s.bass = Inst::bassSoft;
    s.bassPattern = { -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 2, -1 };
    s.bassLevel = 0.36;
    s.bassLength = 1.5;
    s.melody = Inst::pluck;
    s.melodyEvery = 2;
    s.melodyChance = 0.3;
    s.melodyLevel = 0.12;
    s.melodyLength = 2;
    s.kick = MusicStyle::every(4, 0, 1);
    s.clap = MusicStyle::pattern({ { 4, 0.55 }, { 12, 0.55 } });
    s.hat = MusicStyle::every(1, 0, 0.16);
    s.openHat = MusicStyle::every(4, 2, 0.26);
    s.drumLevel = 0.8;
    return s;
}

MusicStyle makeLove()
{
    MusicStyle s;
    s.bpm = 72;
    s.root = 53;
    s.chords = { { 5, 9, 12, 16 }, { 4, 7, 11, 14 }, { 2, 5, 9, 12 }, { 0, 4, 7, 11 } };
    s.scale = { 0, 2, 4, 5, 7, 9, 11 };
    s.gain = 0.62;
    s.swing = 0.12;
    s.pad = Inst::pad;
    s.padLevel = 0.1;
    s.comp = Inst::epiano;
    s.compPattern = MusicStyle::pattern({ { 0, 1 }, { 6, 0.7 }, { 11, 0.5 } });
    s.compLevel = 0.15;
    s.compOctave = 0;
    s.compLength = 2;
    s.bass = Inst::bassSoft;
    s.bassPattern = rootThenRests({ { 0, 0 }, { 10, 1 } });
    s.bassLevel = 0.32;
    s.bassLength = 7;
    s.melody = Inst::epiano;
    s.melodyEvery = 2;
    s.melodyChance = 0.28;
    s.melodyLevel = 0.13;
    s.melodyOctave = 1;
    s.melodyLength = 3;
    s.kick = MusicStyle::pattern({ { 0, 0.45 }, { 10, 0.35 } });
    s.shaker = MusicStyle::every(4, 2, 0.12);
    s.tick = MusicStyle::pattern({ { 8, 0.25 } });
    s.drumLevel = 0.7;
    return s;
}

MusicStyle makeSad()
{
    MusicStyle s;
    s.bpm = 60;
    s.root = 45;
    s.chords = { { 0, 3, 7 }, { -4, 0, 3 }, { 3, 7, 10 }, { -2, 2, 5 } };
    s.scale = { 0, 2, 3, 5, 7, 8, 10 };
    s.gain = 0.7;
    s.pad = Inst::strings;
    s.padLevel = 0.16;
    s.arp = Inst::piano;
    s.arpPattern = { 0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 2, -1, 3, -1, 1, -1 };
    s.arpLevel = 0.2;
    s.arpLength = 3;
    s.bass = Inst::bassSoft;
    s.bassPattern = rootThenRests({ { 0, 0 } });
    s.bassLevel = 0.26;
    s.bassLength = 15;
    s.melody = Inst::piano;
    s.melodyEvery = 4;
    s.melodyChance = 0.38;
    s.melodyLevel = 0.15;
    s.melodyLength = 4;
    return s;
}

MusicStyle makeAnxious()
{
    MusicStyle s;
    s.bpm = 96;
    s.root = 49;
    s.chords = { { 0, 3, 6 }, { 0, 3, 7 }, { -1, 3, 6 }, { 0, 1, 6 } };
    s.scale = { 0, 1, 3, 6, 7, 10 };
    s.gain = 0.6;
    s.pad = Inst::tremolo;
    s.padLevel = 0.09;
    s.padOctave = 2;
    s.bass = Inst::bassSaw;
    s.bassPattern = { 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 1, -1 };
    s.bassLevel = 0.22;
    s.bassLength = 0.9;
    s.melody = Inst::bell;
    s.melodyEvery = 4;
    s.melodyChance = 0.2;
    s.melodyLevel = 0.08;
    s.melodyLength = 2;
    s.kick = MusicStyle::pattern({ { 0, 0.8 }, { 2, 0.5 }, { 8, 0.8 }, { 10, 0.5 } });
    s.tick = MusicStyle::every(2, 0, 0.16);
    s.drumLevel = 0.8;
    return s;
}

MusicStyle makeAngry()
{
    MusicStyle s;
    s.bpm = 140;
    s.root = 38;
    s.chords = { { 0, 3, 7 }, { 1, 5, 8 }, { 0, 3, 7 }, { -2, 2, 5 } };
    s.scale = { 0, 1, 3, 5, 7, 8, 10 };
    s.gain = 0.42;
    s.pad = Inst::strings;
    s.padLevel = 0.1;
    s.padOctave = 2;
    s.comp = Inst::brass;
    s.compPattern = MusicStyle::pattern({ { 0, 1 }, { 6, 0.8 }, { 12, 0.9 } });
    s.compLevel = 0.17;
    s.compLength = 2;
    s.bass = Inst::bassSaw;
    s.bassPattern = { 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 2, 0, 2 };
    s.bassLevel = 0.3;
    s.bassLength = 0.8;
    s.melodyEvery = 4;
    s.kick = MusicStyle::pattern({ { 0, 1 }, { 3, 0.7 }, { 6, 0.8 }, { 8, 1 }, { 10, 0.7 }, { 14, 0.8 } });
    s.snare = MusicStyle::pattern({ { 4, 0.9 }, { 12, 0.9 } });
    s.hat = MusicStyle::every(2, 0, 0.28);
    s.toms = MusicStyle::pattern({ { 12, 0.9 }, { 13, 0.8 }, { 14, 0.85 }, { 15, 0.9 } });
    s.drumLevel = 0.9;
    return s;
}

}

MusicStyle::Steps MusicStyle::pattern(const std::map<int, double>& values)
{
    Steps steps(stepsPerBar, 0);
    for (auto [step, value] : values) {
        if (step >= 0 && step < stepsPerBar)
            steps[std::size_t(step)] = value;
    }
    return steps;
}

MusicStyle::Steps MusicStyle::every(int n, int k, double v)
{
    Steps steps(stepsPerBar, 0);
    for (int step = k; n > 0 && step < stepsPerBar; step += n) {
        if (step >= 0)
            steps[std::size_t(step)] = v;
    }
    return steps;
}

const MusicStyle MusicStyle::neutral = makeNeutral();
const MusicStyle MusicStyle::calm = makeCalm();
const MusicStyle MusicStyle::happy = makeHappy();
const MusicStyle MusicStyle::excited = makeExcited();
const MusicStyle MusicStyle::love = makeLove();
const MusicStyle MusicStyle::sad = makeSad();
const MusicStyle MusicStyle::anxious = makeAnxious();
const MusicStyle MusicStyle::angry = makeAngry();

const std::array<const MusicStyle*, 8>& MusicStyle::all()
{
    static const std::array<const MusicStyle*, 8> styles { &neutral, &calm, &happy, &excited, &love, &sad,
        &anxious, &angry };
    return styles;
}

}
