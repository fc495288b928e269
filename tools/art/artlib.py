# Shared helpers of the model scripts: the palette, bevelled primitives gathered into one mesh
# with vertex colours, a rig whose skin weights follow a fixed rule, clips keyed pose by pose, and
# the export to content/models/. Every script builds the same bytes on every run: no random draw,
# no automatic weights, no timestamps.
import math
import os
import sys

import bmesh
import bpy
from mathutils import Euler, Matrix, Vector

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MODELS = os.path.join(ROOT, "content", "models")
FPS = 24

# One palette for every model: bright, a little warm, readable on a small screen. Values are the
# linear colours the game multiplies with its light, as in content/materials.json.
PAL = {
    "white": (0.95, 0.95, 0.95),
    "offwhite": (0.9, 0.88, 0.84),
    "black": (0.08, 0.08, 0.1),
    "dark": (0.2, 0.21, 0.25),
    "grey": (0.55, 0.56, 0.6),
    "lightgrey": (0.78, 0.79, 0.82),
    "skin": (0.96, 0.74, 0.58),
    "skinShade": (0.85, 0.6, 0.46),
    "hair": (0.28, 0.16, 0.1),
    "blonde": (0.95, 0.75, 0.35),
    "shirt": (0.2, 0.5, 0.95),
    "shirtDark": (0.14, 0.35, 0.75),
    "shorts": (0.18, 0.2, 0.3),
    "shoe": (0.95, 0.3, 0.3),
    "sole": (0.95, 0.95, 0.95),
    "red": (0.92, 0.22, 0.25),
    "orange": (0.98, 0.55, 0.15),
    "yellow": (0.98, 0.82, 0.2),
    "gold": (1.0, 0.76, 0.2),
    "goldDark": (0.8, 0.55, 0.12),
    "green": (0.35, 0.78, 0.3),
    "greenDark": (0.2, 0.55, 0.22),
    "leaf": (0.3, 0.7, 0.25),
    "teal": (0.2, 0.75, 0.75),
    "blue": (0.25, 0.55, 0.95),
    "sky": (0.55, 0.8, 1.0),
    "glass": (0.6, 0.85, 0.98),
    "purple": (0.6, 0.35, 0.9),
    "pink": (0.98, 0.45, 0.65),
    "wood": (0.65, 0.44, 0.28),
    "woodDark": (0.45, 0.3, 0.2),
    "sand": (0.95, 0.8, 0.55),
    "sandDark": (0.85, 0.65, 0.42),
    "stone": (0.7, 0.68, 0.64),
    "concrete": (0.62, 0.63, 0.66),
    "diamond": (0.75, 0.95, 1.0),
    "steel": (0.7, 0.72, 0.78),
    "rubber": (0.12, 0.12, 0.14),
    "cactus": (0.35, 0.65, 0.35),
    "terracotta": (0.85, 0.45, 0.3),
}


def color(c):
    if isinstance(c, str):
        c = PAL[c]
    return (c[0], c[1], c[2], 1.0)


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    scene.frame_end = 0


def out_path(name):
    return os.path.join(MODELS, name)


# ---- Meshes ---------------------------------------------------------------------------------


class Mesh:
    """Parts gathered into one mesh: each part has a colour and either one bone (rigid) or a list
    of bones it blends between by distance."""

    def __init__(self):
        self.bm = bmesh.new()
        # Colours per vertex (each part has its own vertices): Blender 3.4's exporter reads
        # per-corner colours by vertex index, which scrambles them.
        self.col = self.bm.verts.layers.float_color.new("Col")
        self.deform = self.bm.verts.layers.deform.verify()
        self.groups = []  # bone names, in the order first used
        self.blends = []  # (verts, bones) resolved once the rig is known
        self.base = Matrix.Identity(4)  # where the next parts go: place() moves it

    def place(self, at=(0, 0, 0), turn=0.0, scale=1.0):
        """Parts built after this stand at `at`, turned `turn` degrees about z and scaled: one
        model made of several props."""
        self.base = (Matrix.Translation(Vector(at)) @ Matrix.Rotation(math.radians(turn), 4, "Z") @
                     Matrix.Scale(scale, 4))

    def _group(self, bone):
        if bone not in self.groups:
            self.groups.append(bone)
        return self.groups.index(bone)

    def _take(self, tmp, c, matrix, bone, bones, smooth):
        tmp.transform(self.base @ matrix)
        tmp.verts.index_update()
        vs = [self.bm.verts.new(v.co) for v in tmp.verts]
        rgba = color(c)
        for v in vs:
            v[self.col] = rgba
        for f in tmp.faces:
            nf = self.bm.faces.new([vs[v.index] for v in f.verts])
            nf.smooth = smooth
        tmp.free()
        if bone:
            g = self._group(bone)
            for v in vs:
                v[self.deform][g] = 1.0
        elif bones:
            for b in bones:
                self._group(b)
            self.blends.append((vs, list(bones)))
        return vs

    @staticmethod
    def _matrix(at, rot, scale=(1, 1, 1)):
        m = Matrix.Translation(Vector(at))
        if rot:
            m = m @ Euler([math.radians(a) for a in rot], "XYZ").to_matrix().to_4x4()
        return m @ Matrix.Diagonal((scale[0], scale[1], scale[2], 1.0))

    @staticmethod
    def _bevel(tmp, amount, segments=2):
        if amount > 0:
            bmesh.ops.bevel(tmp, geom=list(tmp.verts) + list(tmp.edges), offset=amount, segments=segments,
                            affect="EDGES", profile=0.5, clamp_overlap=True)

    def box(self, size, at=(0, 0, 0), c="white", bevel=0.04, rot=None, bone=None, bones=None, segments=1):
        tmp = bmesh.new()
        bmesh.ops.create_cube(tmp, size=1.0)
        for v in tmp.verts:
            v.co = Vector((v.co.x * size[0], v.co.y * size[1], v.co.z * size[2]))
        self._bevel(tmp, min(bevel, min(size) * 0.45), segments)
        return self._take(tmp, c, self._matrix(at, rot), bone, bones, True)

    def cyl(self, radius, depth, at=(0, 0, 0), c="white", rot=None, verts=12, radius2=None, bevel=0.0,
            bone=None, bones=None, smooth=True):
        """Along z, centred on `at`; radius2 makes a cone or a frustum."""
        tmp = bmesh.new()
        r2 = radius if radius2 is None else radius2
        bmesh.ops.create_cone(tmp, cap_ends=True, cap_tris=False, segments=verts, radius1=radius, radius2=r2,
                              depth=depth)
        if bevel > 0:
            caps = [e for e in tmp.edges if not all(abs(abs(v.co.z) - depth / 2) > 1e-5 for v in e.verts)
                    and abs(e.verts[0].co.z - e.verts[1].co.z) < 1e-5]
            bmesh.ops.bevel(tmp, geom=caps, offset=min(bevel, depth * 0.45, radius * 0.45), segments=2,
                            affect="EDGES", profile=0.5, clamp_overlap=True)
        return self._take(tmp, c, self._matrix(at, rot), bone, bones, smooth)

    def ball(self, radius, at=(0, 0, 0), c="white", scale=(1, 1, 1), rot=None, subdiv=2, bone=None, bones=None,
             smooth=True):
        tmp = bmesh.new()
        bmesh.ops.create_icosphere(tmp, subdivisions=subdiv, radius=radius)
        return self._take(tmp, c, self._matrix(at, rot, scale), bone, bones, smooth)

    def uvball(self, radius, at=(0, 0, 0), c="white", scale=(1, 1, 1), rot=None, segs=10, rings=6, bone=None,
               bones=None, smooth=True):
        tmp = bmesh.new()
        bmesh.ops.create_uvsphere(tmp, u_segments=segs, v_segments=rings, radius=radius)
        return self._take(tmp, c, self._matrix(at, rot, scale), bone, bones, smooth)

    def torus(self, major, minor, at=(0, 0, 0), c="gold", rot=None, segs=16, ring=6, bone=None, smooth=True):
        tmp = bmesh.new()
        verts = []
        for i in range(segs):
            a = 2 * math.pi * i / segs
            row = []
            for j in range(ring):
                b = 2 * math.pi * j / ring
                r = major + minor * math.cos(b)
                row.append(tmp.verts.new((r * math.cos(a), r * math.sin(a), minor * math.sin(b))))
            verts.append(row)
        for i in range(segs):
            for j in range(ring):
                a, b = verts[i][j], verts[(i + 1) % segs][j]
                c2, d = verts[(i + 1) % segs][(j + 1) % ring], verts[i][(j + 1) % ring]
                tmp.faces.new((a, b, c2, d))
        return self._take(tmp, c, self._matrix(at, rot), bone, None, smooth)

    def prism(self, points, depth, at=(0, 0, 0), c="white", rot=None, bone=None, bevel=0.0):
        """A flat outline (x, z points, counter-clockwise seen from -y) extruded along y."""
        tmp = bmesh.new()
        front = [tmp.verts.new((p[0], -depth / 2, p[1])) for p in points]
        back = [tmp.verts.new((p[0], depth / 2, p[1])) for p in points]
        tmp.faces.new(front)
        tmp.faces.new(list(reversed(back)))
        n = len(points)
        for i in range(n):
            j = (i + 1) % n
            tmp.faces.new((front[j], front[i], back[i], back[j]))
        bmesh.ops.recalc_face_normals(tmp, faces=tmp.faces[:])
        self._bevel(tmp, bevel, 1)
        return self._take(tmp, c, self._matrix(at, rot), bone, None, True)

    def object(self, name, rig=None):
        """The mesh as a scene object (one white material, colours per vertex), bound to rig."""
        if rig is not None:
            self._resolve_blends(rig)
        bmesh.ops.recalc_face_normals(self.bm, faces=self.bm.faces[:])
        me = bpy.data.meshes.new(name)
        self.bm.to_mesh(me)
        self.bm.free()
        me.use_auto_smooth = True
        me.auto_smooth_angle = math.radians(50)  # chamfers shade round, box faces stay flat
        me.color_attributes.active_color = me.color_attributes["Col"]
        mat = bpy.data.materials.get("model") or bpy.data.materials.new("model")
        mat.use_nodes = True
        bsdf = mat.node_tree.nodes["Principled BSDF"]
        bsdf.inputs["Base Color"].default_value = (1, 1, 1, 1)
        bsdf.inputs["Roughness"].default_value = 0.8
        mat.use_backface_culling = True  # exported as single-sided: closed shapes need no back faces
        me.materials.append(mat)
        ob = bpy.data.objects.new(name, me)
        bpy.context.scene.collection.objects.link(ob)
        for g in self.groups:
            ob.vertex_groups.new(name=g)
        if rig is not None:
            ob.parent = rig.ob
            mod = ob.modifiers.new("rig", "ARMATURE")
            mod.object = rig.ob
        return ob

    def _resolve_blends(self, rig):
        # The weight of each listed bone falls with the fourth power of the distance to it; the
        # two nearest keep theirs, normalised.
        for vs, bones in self.blends:
            for v in vs:
                ws = []
                for b in bones:
                    d = rig.distance(b, v.co)
                    ws.append((1.0 / (d ** 4 + 1e-6), b))
                ws.sort(key=lambda t: (-t[0], t[1]))
                ws = ws[:2]
                total = sum(w for w, _ in ws)
                for w, b in ws:
                    v[self.deform][self.groups.index(b)] = round(w / total, 4)


# ---- Rigs and clips --------------------------------------------------------------------------


class Rig:
    """An armature from (name, head, tail, parent) rows, in Blender's axes (z up, facing -y)."""

    def __init__(self, name, bones):
        arm = bpy.data.armatures.new(name)
        self.ob = bpy.data.objects.new(name, arm)
        bpy.context.scene.collection.objects.link(self.ob)
        bpy.context.view_layer.objects.active = self.ob
        bpy.ops.object.mode_set(mode="EDIT")
        self.segments = {}
        for bname, head, tail, parent in bones:
            eb = arm.edit_bones.new(bname)
            eb.head, eb.tail = Vector(head), Vector(tail)
            eb.roll = 0.0
            if parent:
                eb.parent = arm.edit_bones[parent]
            self.segments[bname] = (Vector(head), Vector(tail))
        bpy.ops.object.mode_set(mode="OBJECT")
        for pb in self.ob.pose.bones:
            pb.rotation_mode = "QUATERNION"

    def distance(self, bone, p):
        a, b = self.segments[bone]
        ab = b - a
        t = max(0.0, min(1.0, (p - a).dot(ab) / max(ab.length_squared, 1e-9)))
        return (a + ab * t - p).length

    def clip(self, name, keys, loop=False):
        """keys: [(frame, {bone: (rx, ry, rz) | {"rot": (rx, ry, rz), "loc": (x, y, z)}})]: degrees about
        the armature's axes (x right, y back, z up; the character faces -y) at the bone's rest pose, and
        an offset in armature axes. Bones a key leaves out rest. A looping clip repeats its first key
        one step after its last."""
        ob = self.ob
        ob.animation_data_create()
        act = bpy.data.actions.new(name)
        act.use_fake_user = True
        ob.animation_data.action = act
        if loop:
            step = keys[1][0] - keys[0][0] if len(keys) > 1 else FPS
            keys = list(keys) + [(keys[-1][0] + step, keys[0][1])]
        # Only what a clip moves is keyed: rotations always, offsets and scales where a key sets them.
        moved = {k for _, pose in keys for b, spec in pose.items() if isinstance(spec, dict) for k in spec
                 if k != "rot"}
        for frame, pose in keys:
            for pb in ob.pose.bones:
                spec = pose.get(pb.name, (0, 0, 0))
                if not isinstance(spec, dict):
                    spec = {"rot": spec}
                rest = pb.bone.matrix_local.to_quaternion()
                q = Euler([math.radians(a) for a in spec.get("rot", (0, 0, 0))], "XYZ").to_quaternion()
                pb.rotation_quaternion = rest.inverted() @ q @ rest
                pb.location = rest.inverted() @ Vector(spec.get("loc", (0, 0, 0)))
                pb.scale = Vector(spec.get("scale", (1, 1, 1)))
                pb.keyframe_insert("rotation_quaternion", frame=frame)
                if "loc" in moved:
                    pb.keyframe_insert("location", frame=frame)
                if "scale" in moved:
                    pb.keyframe_insert("scale", frame=frame)
        ob.animation_data.action = None
        return act


# ---- Export ----------------------------------------------------------------------------------


def export(name):
    path = out_path(name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    anims = len(bpy.data.actions) > 0
    if anims:
        last = max(int(a.frame_range[1]) for a in bpy.data.actions)
        bpy.context.scene.frame_end = last
    for ob in bpy.context.scene.objects:
        if ob.type == "ARMATURE" and ob.animation_data:
            ob.animation_data.action = None
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", use_selection=False, export_colors=True, export_normals=True,
        export_texcoords=False, export_tangents=False, export_materials="EXPORT", export_yup=True,
        export_apply=False, export_animations=anims, export_skins=True, export_morph=False,
        export_force_sampling=True, export_optimize_animation_size=True, export_frame_step=1,
        export_current_frame=False, export_extras=False, export_cameras=False, export_lights=False,
        export_def_bones=False, export_nla_strips=True, export_anim_single_armature=True,
        export_reset_pose_bones=True)
    print("ART WROTE", os.path.relpath(path, ROOT), os.path.getsize(path), "bytes")
    preview(name)


def static_model(name, build, turn=False, unit=None):
    """Builds one static model: build(mesh) adds its parts; origin at the bottom centre. turn: half
    a turn about z, for models built with their front at -y that should face the camera. unit: the
    (x, y, z) size of a model built bottom-centred that stands in for a scaled unit box: it is
    centred and shrunk to fit the unit cube, so the object's scale brings it back to size."""
    reset()
    m = Mesh()
    build(m)
    if turn:
        bmesh.ops.rotate(m.bm, verts=m.bm.verts[:], cent=(0, 0, 0), matrix=Matrix.Rotation(math.pi, 3, "Z"))
    if unit:
        bmesh.ops.translate(m.bm, verts=m.bm.verts[:], vec=(0, 0, -unit[2] / 2))
        bmesh.ops.scale(m.bm, verts=m.bm.verts[:], vec=(1 / unit[0], 1 / unit[1], 1 / unit[2]))
    m.object(os.path.splitext(os.path.basename(name))[0])
    export(name)


def main_guard():
    # Blender keeps running the UI loop without -b; these scripts are for headless runs only.
    if not bpy.app.background:
        print("run with: blender -b --factory-startup --python", sys.argv[-1])


# ---- Previews (ART_PREVIEW=dir): workbench renders with the vertex colours ----------------------


def preview(name, view=(0.8, 1.4, 0.8)):
    """From behind and above, as the game's camera sees a model."""
    out = os.environ.get("ART_PREVIEW")
    if not out:
        return
    if os.environ.get("ART_VIEW"):  # "x,y,z": the direction the camera looks from
        view = tuple(float(v) for v in os.environ["ART_VIEW"].split(","))
    os.makedirs(out, exist_ok=True)
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "VERTEX"
    scene.display.shading.show_shadows = False
    scene.view_settings.view_transform = "Standard"
    scene.render.resolution_x = scene.render.resolution_y = 320
    scene.render.film_transparent = False
    world = bpy.data.worlds.new("w")
    world.color = (0.45, 0.6, 0.8)
    scene.world = world
    pts = []
    for ob in scene.objects:
        if ob.type == "MESH":
            pts += [ob.matrix_world @ Vector(c) for c in ob.bound_box]
    lo = Vector((min(p.x for p in pts), min(p.y for p in pts), min(p.z for p in pts)))
    hi = Vector((max(p.x for p in pts), max(p.y for p in pts), max(p.z for p in pts)))
    centre, size = (lo + hi) / 2, max((hi - lo).length, 0.1)
    cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
    scene.collection.objects.link(cam)
    cam.location = centre + Vector(view).normalized() * size * 1.6
    cam.rotation_euler = (centre - cam.location).to_track_quat("-Z", "Y").to_euler()
    cam.data.lens = 40
    scene.camera = cam
    base = os.path.splitext(os.path.basename(name))[0]
    rigs = [ob for ob in scene.objects if ob.type == "ARMATURE"]
    shots = [(base, None, 0)]
    if rigs:
        shots = [(f"{base}-{a.name}", a, int((a.frame_range[0] + a.frame_range[1]) / 2)) for a in bpy.data.actions]
        shots.insert(0, (base, None, 0))
    for label, act, frame in shots:
        for r in rigs:
            r.animation_data_create()
            r.animation_data.action = act
            if act is None:
                for pb in r.pose.bones:
                    pb.rotation_quaternion = (1, 0, 0, 0)
                    pb.location = (0, 0, 0)
                    pb.scale = (1, 1, 1)
        scene.frame_set(frame)
        scene.render.filepath = os.path.join(out, label + ".png")
        bpy.ops.render.render(write_still=True)
