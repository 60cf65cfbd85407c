#!/usr/bin/env python3
"""Writes the two rooms behind the credits into the sample game's description: the lab (scene 13)
and the gallery (scene 47), with the actor types, sprites, backgrounds and behaviour definitions
they need.

    VOSK_CLASS_SCENES=classes.txt build/default/tests/scripts/scripts_tests \
        --gtest_filter='EveryClassInPlay*'
    python3 tools/rooms/make_rooms.py --out content/sample classes.txt

The class test writes, for every registered script class, the scenes whose loading created it.
The gallery then gets one piece of every actor type whose script no scene but the gallery creates
(a type the game does not describe yet gets a plinth of its own), types whose script runs nowhere
get their event script, and behaviours that no scene carries ride on the gallery's plinths (or,
for the movement ones, live in the lab). Run it again after the class test whenever scenes are
added: classes that other scenes come to create leave the gallery. Standard library only; the
images come from tools/art (lab.py).

It reads the sample game's description as committed (content/sample/) and writes what it makes
into the folder --out names, in the same kind folders: the rooms' own files, and the actor files
whose types it gives an event script. Exit status 0; 1, writing nothing, when the class table
cannot be read or used (empty, or naming no actor script class); 2 for wrong usage.
"""

import argparse
import glob
import json
import os
import re
import sys

# The tools' command line helper is imported from the source tree: no compiled copy is left beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolargs import out_folder, parse_args  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ROOT = os.path.join(REPO, "content", "sample")


OUT = None
# The files written so far by their path under the description folder: later steps read them in
# place of the committed ones.
WRITTEN = {}


def write_text(path, text):
    WRITTEN[path] = text
    full = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def dump(path, obj):
    write_text(path, json.dumps(obj, indent=1) + "\n")


def read_text(path):
    """A description file by its path under the description folder, as written by this run or
    else as committed."""
    if path in WRITTEN:
        return WRITTEN[path]
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def files_of(kind):
    """The paths of the kind folder's JSON files, committed or written by this run."""
    committed = {os.path.relpath(f, ROOT) for f in glob.glob(os.path.join(ROOT, kind, "*.json"))}
    return sorted(committed | {p for p in WRITTEN if os.path.dirname(p) == kind})


def records(path):
    d = json.loads(read_text(path))
    return d if isinstance(d, list) else [d]

def read_classes(path):
    """The class table the class test writes: for each script class (without "scripts."), the
    scene ids whose loading created it. Raises ValueError for a table it cannot use: empty, a line
    that is no "<class>: <scene id> ..." or no class at all (a class test that matched nothing
    writes an empty file, and rooms made from it would drop every gallery piece)."""
    table = {}
    with open(path) as f:
        text = f.read()
    if not text.strip():
        raise ValueError("an empty class table (did the class test run? it writes one line per script class)")
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        name, colon, rest = line.strip().partition(':')
        if not colon or not name or not all(x.isdigit() for x in rest.split()):
            raise ValueError(f"line {number}: \"{line.strip()[:80]}\" is no \"<class>: <scene id> ...\" line")
        table[name.replace('scripts.', '')] = set(int(x) for x in rest.split())
    if not any(name.startswith('ActorEvents_') for name in table):
        raise ValueError("no actor script class in the class table")
    return table


def build(table):
    """Writes the rooms from the class table `table` (read_classes)."""
    # ---- the kit's behaviour definitions
    def attr(field, full, typ, default): return {"name": field, "fullname": full, "type": typ, "default": default}
    def definition(i, name, cls, attrs):
        return {"id": i, "name": name, "class": "scripts."+cls, "type": "actor", "attributes": attrs}
    A="animation"; C="control"; N="number"; B="boolean"
    kit=[
     definition(169,"Animation Manager","Design_169_169_AnimationManager",[
       attr("_DefaultRightAnimation","Default Right Animation",A,"Stand R"),
       attr("_DefaultLeftAnimation","Default Left Animation",A,"Stand L"),
       attr("_CategoryHierarchy","Category Hierarchy","list",["Ground Pounding","Ducking","Wall Sliding","Falling","Wall Jumping","Air Jumping","Jumping","Running","Walking"])]),
     definition(178,"Walking","Design_178_178_Walking",[
       attr("_MoveRightKey","Move Right Key",C,"Right"), attr("_MoveLeftKey","Move Left Key",C,"Left"),
       attr("_Acceleration","Acceleration",N,85), attr("_MaxWalkingSpeed","Max Walking Speed",N,20),
       attr("_LimitSpeed","Limit Speed?",B,False),
       attr("_WalkRightAnimation","Walk Right Animation",A,"Walk R"), attr("_WalkLeftAnimation","Walk Left Animation",A,"Walk L"),
       attr("_IdleRightAnimation","Idle Right Animation",A,"Idle R"), attr("_IdleLeftAnimation","Idle Left Animation",A,"Idle L"),
       attr("_PreventWalking","Prevent Walking?",B,False), attr("_DisableStatuses","Disable Statuses","list",[])]),
     definition(107,"On Ground","Design_107_107_OnGround",[
       attr("_LimitToTiles","Limit To Tiles?",B,False), attr("_ExcludedGroups","Excluded Groups","list",[])]),
     definition(163,"Jumping","Design_163_163_Jumping",[
       attr("_JumpKey","Jump Key",C,"Space"), attr("_MaxJumpTime","Max Jump Time",N,0.075),
       attr("_JumpRightAnimation","Jump Right Animation",A,"Jump R"), attr("_JumpLeftAnimation","Jump Left Animation",A,"Jump L"),
       attr("_JumpingSlowdown","Jumping Slowdown",N,0.75), attr("_JumpSound","Jump Sound","sound",489),
       attr("_JumpForce","Jump Force",N,35)]),
     definition(115,"Air Jumping","Design_115_115_AirJumping",[
       attr("_MaxJumps","Max Jumps",N,1), attr("_JumpKey","Jump Key",C,"Space"),
       attr("_MustBeRising","Must Be Rising?",B,False), attr("_JumpForce","Jump Force",N,40),
       attr("_JumpRightAnimation","Jump Right Animation",A,"Air R"), attr("_JumpLeftAnimation","Jump Left Animation",A,"Air L")]),
     definition(114,"Falling","Design_114_114_Falling",[
       attr("_FallRightAnimation","Fall Right Animation",A,"Fall R"), attr("_FallLeftAnimation","Fall Left Animation",A,"Fall L"),
       attr("_GroundY","Ground Y",N,0)]),
     definition(110,"Running","Design_110_110_Running",[
       attr("_RunKey","Run Key",C,"Skip"), attr("_Acceleration","Acceleration",N,100),
       attr("_MidRunSpeed","Mid Run Speed",N,25), attr("_MaxRunSpeed","Max Run Speed",N,35),
       attr("_RightKey","Right Key",C,"Right"), attr("_LeftKey","Left Key",C,"Left"),
       attr("_CanSlide","Can Slide?",B,True),
       attr("_RunRightAnimation","Run Right Animation",A,"Run R"), attr("_RunLeftAnimation","Run Left Animation",A,"Run L"),
       attr("_SlipRightAnimation","Slip Right Animation",A,"Slip R"), attr("_SlipLeftAnimation","Slip Left Animation",A,"Slip L"),
       attr("_FullRunRightAnimation","Full Run Right Animation",A,"Full R"), attr("_FullRunLeftAnimation","Full Run Left Animation",A,"Full L")]),
     definition(180,"Wall Sliding","Design_180_180_WallSliding",[
       attr("_LeftKey","Left Key",C,"Left"), attr("_RightKey","Right Key",C,"Right"),
       attr("_SlideSpeed","Slide Speed",N,7),
       attr("_SlideRightAnimation","Slide Right Animation",A,"Slide R"), attr("_SlideLeftAnimation","Slide Left Animation",A,"Slide L"),
       attr("_LimittoTiles","Limit to Tiles?",B,False)]),
     definition(179,"Wall Jumping","Design_179_179_WallJumping",[
       attr("_JumpKey","Jump Key",C,"Space"), attr("_JumpRightAngle","Jump Right Angle",N,290),
       attr("_JumpLeftAngle","Jump Left Angle",N,250), attr("_JumpForce","Jump Force",N,65),
       attr("_WallJumpRightAnimation","Wall Jump Right Animation",A,"Kick R"), attr("_WallJumpLeftAnimation","Wall Jump Left Animation",A,"Kick L")]),
     definition(181,"Ground Pound","Design_181_181_GroundPound",[
       attr("_GroundPoundKey","Ground Pound Key",C,"Up"), attr("_DownKey","Down Key",C,"Down"),
       attr("_DownKeyRequired","Down Key Required?",B,True), attr("_Force","Force",N,0),
       attr("_PoundRightAnimation","Pound Right Animation",A,"Pound R"), attr("_PoundLeftAnimation","Pound Left Animation",A,"Pound L")]),
     definition(112,"Ducking","Design_112_112_Ducking",[
       attr("_DuckKey","Duck Key",C,"Down"),
       attr("_DuckRightAnimation","Duck Right Animation",A,"Duck R"), attr("_DuckLeftAnimation","Duck Left Animation",A,"Duck L")]),
     definition(108,"Slowdown","Design_108_108_Slowdown",[
       attr("_RightKey","Right Key",C,"Right"), attr("_LeftKey","Left Key",C,"Left"),
       attr("_GroundSlowdown","Ground Slowdown",N,0.9), attr("_AirSlowdown","Air Slowdown",N,0.99),
       attr("_DuckingSlowdown","Ducking Slowdown",N,0.975), attr("_MovingAirSlowdown","Moving Air Slowdown",N,0.975),
       attr("_MovingGroundSlowdown","Moving Ground Slowdown",N,0.9)]),
    ]
    kit_only=list(kit)
    extra=[
     {"id":230,"name":"Vosk Controls","class":"scripts.Design_230_230_VoskControls","type":"actor","attributes":[]},
     {"id":496,"name":"Vosk Controls 2","class":"scripts.Design_496_496_VoskControls2","type":"actor","attributes":[]},
     {"id":498,"name":"Vosk Controls 3 Swimming","class":"scripts.Design_498_498_VoskControls3Swimming","type":"actor","attributes":[]},
     definition(202,"Die in Pit","Design_202_202_DieinPit",[attr("_FadeTime","Fade Time",N,0.4),attr("_TimeBeforeReload","Time Before Reload",N,0)]),
     definition(448,"Hide Sprite","Design_448_448_HideSprite",[attr("_HideSprite","Hide Sprite?",B,False)]),
    ]
    dump('behaviors/lab-kit.json', kit+extra)
    LAB_BEHAVIOR_CLASSES={"Design_230_230_VoskControls","Design_496_496_VoskControls2","Design_498_498_VoskControls3Swimming",
      "Design_202_202_DieinPit","Design_459_459_SceneSwitchStageSelect01","Design_460_460_SceneSwitchStageSelect02",
      "Design_461_461_SceneSwitchStageSelect03","Design_462_462_SceneSwitchStageSelect04"}

    # ---- sprites
    BOX=[{"box":[11,11,10,18]}]
    poses={"Stand":("idle",2,[500,400]),"Idle":("idle",2,[500,400]),"Walk":("run",4,120),"Run":("run",4,80),
           "Full":("dash",2,60),"Slip":("idle",2,[500,400]),"Jump":("dash-up",2,60),"Air":("dash-up",2,60),
           "Fall":("fall",2,120),"Slide":("swim",2,250),"Kick":("dash",2,60),"Pound":("fall",2,60),"Duck":("swim",2,250)}
    anims=[]
    for pose,(img,n,d) in poses.items():
        for side in ("R","L"):
            anims.append({"name":f"{pose} {side}","image":f"explorer-{img}-{side.lower()}.png","across":n,"down":1,
                          "durations":d,"loop":True,"shapes":BOX})
    # The kit's explorer and the style plates stand only in the lab: they live in its atlas.
    ATLAS={a["name"]:a["id"] for a in json.loads(read_text("game.json"))["atlases"]}
    sprites=[{"name":"Kit Explorer","atlas":ATLAS["Lab"],"default":"Stand R","animations":anims}]
    STYLES=[("Fade","fade"),("Blinds","blinds"),("Bubbles","bubbles"),("Spotlight","spot"),("Blur","blur"),("Box","box"),
            ("Crossfade","cross"),("Slide Up","up"),("Slide Down","down"),("Slide Left","left"),("Slide Right","right")]
    def plate_sprite(name, stem, atlas=None):
        sprite={"name":name}
        if atlas is not None: sprite["atlas"]=atlas
        sprite.update({"default":"1","animations":[{"name":look,"image":f"{stem}-{look}.png","shapes":[{"box":[0,0,44,14]}]} for look in ("1","2","3")]})
        return sprite
    for style,label in STYLES:
        sprites.append(plate_sprite(f"Lab Plate {style}", f"lab-style-{label}", ATLAS["Lab"]))
    for label in ("lab","gallery","back"):
        sprites.append(plate_sprite(f"Lab Plate {label.title()}", f"lab-plate-{label}"))
    sprites.append({"name":"Gallery Plinth","default":"1","animations":[{"name":look,"image":f"gallery-plinth-{look}.png","shapes":[{"box":[0,0,10,10]}]} for look in ("1","2","3","4")]})
    dump('sprites/lab.json', sprites)

    # each hall picture in an atlas of its own, loaded by the room that shows it
    dump('backgrounds/lab.json', [{"name":"Lab Hall","atlas":ATLAS["Lab Hall"],"image":"lab-hall.png"},
                                  {"name":"Gallery Hall","atlas":ATLAS["Gallery Hall"],"image":"gallery-hall.png"}])

    # ---- actor types: the kit character and one plate type per label, on inert type ids
    PLATE_IDS=[1310,1312,1314,1316,1318,1320,1322,1324,1326,1328,1330,1332,1334,1336]
    kitbehaviors=[{"behavior":d["name"]} for d in kit]+[{"behavior":"Die in Pit","attributes":{"Fade Time":0.4}}]
    FIGURE_IDS=[1302,1304,1306]
    actors=[{"id":479,"name":"Kit Explorer","sprite":"Kit Explorer","group":"Players","body":"dynamic","fixedRotation":True,
             "friction":0,"restitution":0,"events":"ActorEvents 479","behaviors":kitbehaviors}]
    def switch(next_scene, style):
        return [{"behavior":"Switch Scene Button","attributes":{"Normal Animation":"1","Pressed Animation":"2","Hover Animation":"3",
                 "Next Scene":next_scene,"Out Time":0.5,"In Time":0.5,"Transition Style":style,"Play Sound":605}}]
    labels=[s for s,_ in STYLES]+["Lab","Gallery","Back"]
    for tid,label in zip(PLATE_IDS,labels):
        actors.append({"id":tid,"name":f"Lab Plate {label}","sprite":f"Lab Plate {label}","group":"Doodads","body":"static",
                       "pausable":False,"events":f"ActorEvents {tid}",
                       "behaviors":switch({"Lab":13,"Gallery":47}.get(label,48),{"Lab":"Spotlight","Gallery":"Box","Back":"Fade"}.get(label,label))})
    for tid,controls in zip(FIGURE_IDS,["Vosk Controls","Vosk Controls 2","Vosk Controls 3 Swimming"]):
        actors.append({"id":tid,"name":f"Lab Figure {tid}","sprite":"Vosk","group":"Players","body":"dynamic","fixedRotation":True,
                       "ignoreGravity":True,"events":f"ActorEvents {tid}","behaviors":[{"behavior":controls}]})
    dump('actors/lab.json', actors)


    # ---- events definitions of the new types and the two rooms
    events=[{"name":"ActorEvents 479","class":"scripts.ActorEvents_479","type":"actor","attributes":[]}]
    events+=[{"name":f"ActorEvents {t}","class":f"scripts.ActorEvents_{t}","type":"actor","attributes":[]} for t in PLATE_IDS+FIGURE_IDS]
    events+=[{"name":f"SceneEvents {s}","class":f"scripts.SceneEvents_{s}","type":"scene","attributes":[]} for s in (13,47,157)]
    dump('behaviors/lab-events.json', events)

    # ---- the lab: a hall with a floor, a high ledge and a pillar to slide down, the kit character,
    # the eleven style plates along the top, the game debugger on the scene
    def atlases_of(placed):
        """The atlases (other than the default one) of the sprites the placed actors show."""
        sprite_atlas={}
        for f in files_of('sprites'):
            for sprite in records(f): sprite_atlas[sprite['name']]=sprite.get('atlas',0)
        type_sprite={}
        for f in files_of('actors'):
            for a in records(f): type_sprite[a['id']]=a.get('sprite')
        return sorted({sprite_atlas.get(type_sprite.get(p['type']),0) for p in placed}-{0})
    def room(i, name, background, actors, behaviors, terrain):
        wanted=atlases_of(actors)
        return {"id":i,"name":name,**({"atlases":wanted} if wanted else {}),"width":320,"height":180,"tileWidth":20,"tileHeight":20,"gravity":[0,100],
                "background":"#1b1a2a",
                "layers":[{"name":"Front"},{"name":"Middle"},{"name":"Back"},{"name":"Hall","kind":"background","background":background}],
                "terrain":terrain,"actors":actors,"behaviors":behaviors,"events":f"SceneEvents {i}"}
    def box(x,y,w,h): return {"x":x,"y":y,"points":[[0,0],[w,0],[w,h],[0,h]]}
    lab_actors=[{"type":479,"x":40,"y":126,"layer":"Middle","id":0}]
    for k,tid in enumerate(FIGURE_IDS):
        lab_actors.append({"type":tid,"x":110+k*30,"y":128,"layer":"Middle"})
    for k,(tid,(style,_)) in enumerate(zip(PLATE_IDS,STYLES)):
        row,col=divmod(k,6)
        lab_actors.append({"type":tid,"x":8+col*52+(26 if row else 0),"y":20+row*18,"layer":"Front"})
    # The debug view starts off: the room is for playing the kit, and Tab shows the outlines.
    debugger={"behavior":"Game Debugger","attributes":{"Enabled":False,"Toggle Control":"Debugger","Increase Game Speed Control":"Faster",
              "Decrease Game Speed Control":"Slower","Draw Mouse Position":True}}
    stage_select=[{"behavior":n,"attributes":{"Level Music":614}} for n in
        ["Scene Switch Stage Select 01","Scene Switch Stage Select 02","Scene Switch Stage Select 03","Scene Switch Stage Select 04"]]
    lab=room(13,"Lab","Lab Hall",lab_actors,[debugger]+stage_select,
             [box(0,160,320,20),box(0,60,6,100),box(314,60,6,100),box(200,112,60,8),box(272,60,14,100)])
    dump('scenes/lab-013.json', [lab])


    # ---- the gallery: one piece of every type whose script no other scene creates, read from the
    # table the class test writes (VOSK_CLASS_SCENES); classes it shows only in 47, or in 47 and
    # levels (which came to place what once stood only here), stay in the gallery
    levels=set()
    for f in files_of('scenes'):
        for item in records(f):
            for scene in item.get('stamps',[item]):
                carrier=scene if 'behaviors' in scene else item.get('layout',scene)
                if any(b.get('behavior')=='Scene Behavior' for b in carrier.get('behaviors',[])): levels.add(scene['id'])
    def unplaced(name):
        scenes=table.get(name,set())
        return scenes <= {47} or (47 in scenes and scenes <= {47}|levels)
    OWN={'gallery.json','lab.json'}
    defined={}
    for f in files_of('actors'):
        if os.path.basename(f) in OWN: continue
        for a in records(f): defined[a['id']]=(a,f)
    src=open(os.path.join(REPO,'src/scripts/actors/EventlessActorScripts.cpp')).read()
    quiet=set(int(x) for x in re.findall(r'\d+',re.search(r'types\{(.*?)\};',src,re.S).group(1)))
    src=open(os.path.join(REPO,'src/scripts/actors/AttributeOnlyActorScripts.cpp')).read()
    quiet|=set(int(x) for x in re.findall(r'\b\d{3,4}\b',src[src.index('table{'):src.index('return table')]))
    # Types that only play makes, covered by the class test's short play of Level 01 (the pause screen,
    # a death and a win): in the gallery they would pause, restart or cover it.
    EXCLUDE={1226,1230,720,722,724,726,728,730,992}
    LAB_TYPES={479}|set(PLATE_IDS)|set(FIGURE_IDS)
    pieces=[];new_types=[];add_events={}
    for name in sorted(table):
        if not name.startswith('ActorEvents_'): continue
        t=int(name.split('_')[1])
        if not unplaced(name): continue
        if t in EXCLUDE or t in LAB_TYPES: continue
        if t in defined:
            a,f=defined[t]
            if not a.get('events'):
                if t not in quiet: print('no events and a real script:',t); continue
                add_events.setdefault(f,[]).append(t)
            pieces.append(t)
        else:
            new_types.append({"id":t,"name":f"Gallery Piece {t}","sprite":"Gallery Plinth","group":"Doodads","body":"static",
                              "events":f"ActorEvents {t}"})
            pieces.append(t)
    # behaviours no scene creates ride on the gallery's own pieces
    behavior_names={}
    for f in files_of('behaviors'):
        for b in records(f): behavior_names[b['class'].replace('scripts.','')]=b['name']
    carriers=[nt for nt in new_types]
    carried=set()
    for t in pieces:
        if t in defined:
            for b in defined[t][0].get('behaviors',[]): carried.add(b['behavior'])
    need=[behavior_names[c] for c in sorted(table) if c.startswith('Design_') and unplaced(c) and c in behavior_names
          and c not in LAB_BEHAVIOR_CLASSES and behavior_names[c] not in carried]
    for k,bname in enumerate(need):
        carriers[k % len(carriers)].setdefault("behaviors",[]).append({"behavior":bname})
    dump('actors/gallery.json', new_types)
    for f,ids in add_events.items():
        text=read_text(f)
        for t in ids:
            text,n=re.subn(r'("id":\s*%d,)' % t, r'\1 "events": "ActorEvents %d",' % t, text, count=1)
            assert n==1,(f,t)
        write_text(f, text)
    existing=set()
    for f in files_of('behaviors'):
        if os.path.basename(f)=='type-events.json': continue
        for b in records(f): existing.add(b['name'])
    wanted=set()
    for f in files_of('actors'):
        for a in records(f):
            if a.get('events') and a['events'] not in existing: wanted.add(a['id'])
    gal_events=[{"name":f"ActorEvents {t}","class":f"scripts.ActorEvents_{t}","type":"actor","attributes":[]} for t in sorted(wanted)]
    dump('behaviors/type-events.json', gal_events)
    # The erase answer wipes the progress when clicked: should the gallery ever show it (it stands on
    # the erase screen), it stands off the screen there.
    OFF_STAGE={1385}
    gal_actors=[{"type":1336,"x":270,"y":1,"layer":"Front"}]
    for k,t in enumerate(sorted(set(pieces))):
        row,col=divmod(k,26)
        inst={"type":t,"x":4+col*12,"y":20+row*12,"layer":"Middle"}
        if t in OFF_STAGE: inst.update({"x":-40,"y":-40})
        if t in defined: inst["scale"]=[0.2,0.2]
        gal_actors.append(inst)
    gallery=room(47,"Gallery","Gallery Hall",gal_actors,[],[box(0,174,320,6)])
    gallery["gravity"]=[0,0]
    dump('scenes/gallery-047.json',[gallery])
    print("gallery", len(set(pieces)), "new types", len(new_types), "events added", {os.path.basename(f):len(v) for f,v in add_events.items()}, "behaviours", need)

    # ---- scene 157: the id left over in the fourth temple's pool, a bare hall that no scene leads to
    # (its scene script has no events; the class test loads it like every scene)
    spare=room(157,"Spare Hall","Gallery Hall",[],[],[box(0,174,320,6)])
    spare["gravity"]=[0,0]
    dump('scenes/spare-157.json',[spare])


def main(argv=None):
    global OUT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", metavar="DIR", required=True,
                        help="the description folder that receives the files (content/sample)")
    parser.add_argument("classes", metavar="CLASSES", help="the class table the scripts' class test writes")
    args = parse_args(parser, argv)
    try:
        table = read_classes(args.classes)
    except OSError as e:
        print(f"make_rooms: {args.classes}: cannot be read ({e.strerror})", file=sys.stderr)
        return 1
    except (ValueError, UnicodeDecodeError) as e:
        print(f"make_rooms: {args.classes}: {e}; nothing written", file=sys.stderr)
        return 1
    out_folder("make_rooms", args.out)
    OUT = args.out
    build(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
